// The Aiken reader: any file gives a report or well-formed questions,
// the very ones a reference reader written from the format finds, which
// written out and read back stay the same, and which an import puts into
// the catalogue whole. Every invariant is in invariants_echange.h, which
// the replay test shares.
#include "commun.h"
#include "invariants_echange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entree = dov::fuzz::vue(data, size);
    dov::fuzz::exiger(dov::fuzz::dansLeDossier(
        [&] { return dov::fuzz::verifierEchange(entree, dov::echange::Format::Aiken); }));
    return 0;
}
