// The bitmap reader: its memory against the input's size, the caps, opaque
// pixels, the same picture twice, the 24-bit round trip.
// Every invariant is in invariants_bmp.h, which the replay test shares.
#include "commun.h"
#include "invariants_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dov::fuzz::exiger(dov::fuzz::verifierBmp(dov::fuzz::vue(data, size)));
    return 0;
}
