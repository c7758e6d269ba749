// The complement reader: a questionnaire's complement file, whatever it
// holds, against the reference reader.
// Every invariant is in invariants_complement.h, which the replay test shares.
#include "commun.h"
#include "invariants_complement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entree = dov::fuzz::vue(data, size);
    dov::fuzz::exiger(dov::fuzz::dansLeDossier([&] { return dov::fuzz::verifierComplement(entree); }));
    return 0;
}
