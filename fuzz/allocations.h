#pragma once
// Counts the bytes that operator new gives to this thread while a
// MesureAllocations lives, to bound the memory a reader takes for an input,
// refused inputs included. The counting operators are in allocations.cpp,
// linked into each program that measures (the bitmap fuzz target and the
// test that replays its inputs).
#include <cstdint>

namespace dov::fuzz {

namespace allocations {
inline thread_local int mesures = 0;
inline thread_local std::uint64_t octets = 0;
}  // namespace allocations

class MesureAllocations {
public:
    MesureAllocations() {
        allocations::octets = 0;
        ++allocations::mesures;
    }
    ~MesureAllocations() { --allocations::mesures; }
    MesureAllocations(const MesureAllocations&) = delete;
    MesureAllocations& operator=(const MesureAllocations&) = delete;
    // Every byte asked for since the start, whether freed since or not.
    std::uint64_t octets() const { return allocations::octets; }
};

}  // namespace dov::fuzz
