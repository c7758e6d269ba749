// The question-file loader: a count file and a question file, loaded, saved,
// loaded again, rebuilt into the combined questionnaire.
// Every invariant is in invariants.h, which the replay test shares.
#include "commun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entree = dov::fuzz::vue(data, size);
    dov::fuzz::exiger(dov::fuzz::dansLeDossier([&] { return dov::fuzz::verifierChargeur(entree); }));
    return 0;
}
