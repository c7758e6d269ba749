#pragma once
// The shuffle of a test: a new random order of the loaded questions.
#include <cstdint>
#include <functional>
#include <vector>

namespace dov {

// The clock and the generator: the time in whole seconds, the C library's
// srand and rand by default; tests fix them.
struct Hasard {
    std::function<std::int64_t()> secondes;
    std::function<void(unsigned)> semer;
    std::function<int()> tirer;
    static Hasard bibliothequeC();
};

// Reorders the nbQuestions real records in place. The generator is seeded
// with the time once per position and a slot drawn as (next value mod n) + 1,
// drawn again while taken; the last position takes the slot left free. The
// head premiereQuestion keeps its place (it receives the new first question's
// contents through copiePremiere), every record keeps its own answer chain,
// and the blank trailing record stays last. Any size is handled.
void melangerQuestions(const Hasard& hasard);
void melangerQuestions();

// Puts the records in this order, moved as the shuffle moves them: entry j
// (1 to nbQuestions) holds the former position of the question that goes to
// position j, as tirerOrdre gives it. Nothing changes unless ordre is such a
// permutation of the list's records.
void reordonnerQuestions(const std::vector<std::int32_t>& ordre);

// The new order alone: entry j (1 to n) holds the former position of the
// question that goes to position j; entry 0 is unused.
std::vector<std::int32_t> tirerOrdre(std::int32_t n, const Hasard& hasard);

}  // namespace dov
