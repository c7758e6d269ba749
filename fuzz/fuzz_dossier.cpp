// A whole hostile folder (files, folders, FIFOs, device links, journals and
// staged names of interrupted operations), then start-up, loads, a save, a
// move and a deletion over it, the move and delete code linked in.
// Every invariant is in invariants.h, which the replay test shares.
#include "commun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entree = dov::fuzz::vue(data, size);
    dov::fuzz::exiger(dov::fuzz::dansLeDossier([&] { return dov::fuzz::verifierDossier(entree); }));
    return 0;
}
