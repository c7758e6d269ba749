// The catalogue reader: NbItem and Item read into a Test menu without windows,
// written and read again.
// Every invariant is in invariants.h, which the replay test shares.
#include "commun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entree = dov::fuzz::vue(data, size);
    dov::fuzz::exiger(dov::fuzz::dansLeDossier([&] { return dov::fuzz::verifierCatalogue(entree); }));
    return 0;
}
