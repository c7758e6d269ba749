// The results files' reader: every line read gives a well-formed record,
// unreadable lines are counted, the records written again read back the
// same; see invariants_resultats.h, which the replay test shares.
#include "commun.h"
#include "invariants_resultats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dov::fuzz::exiger(dov::fuzz::verifierResultats(dov::fuzz::vue(data, size)));
    return 0;
}
