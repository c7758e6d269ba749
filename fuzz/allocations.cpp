// The global allocation operators, replaced so that MesureAllocations sees
// every byte asked for. They sit on malloc and free, so AddressSanitizer
// still checks every block; each form is replaced, so that no block goes
// from one allocator to the other.
#include "allocations.h"

#include <cstdlib>
#ifdef _WIN32
#include <malloc.h>
#endif
#include <new>

namespace {

// Serves each operator new form that has no alignment argument. The counter is per thread, so an
// allocation made on another thread is not added to this thread's measure.
void* allouer(std::size_t n) {
    // Counted before malloc is tried, so a request that then fails still weighs in the total.
    if (dov::fuzz::allocations::mesures > 0) dov::fuzz::allocations::octets += n;
    // malloc(0) may return null, which would pass for exhaustion here, so an empty request takes
    // one byte while adding 0 to the count.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* allouer(std::size_t n, std::align_val_t a) {
    if (dov::fuzz::allocations::mesures > 0) dov::fuzz::allocations::octets += n;
    const auto alignement = static_cast<std::size_t>(a);
#ifdef _WIN32
    // Windows' C runtime has no aligned_alloc; its aligned blocks are freed
    // with _aligned_free.
    if (void* p = _aligned_malloc(n ? n : 1, alignement)) return p;
#else
    // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes aligned on 64
    // become (20 + 63) / 64 * 64 = 64, while the count grows by 20.
    if (void* p = std::aligned_alloc(alignement, (n + alignement - 1) / alignement * alignement)) return p;
#endif
    throw std::bad_alloc();
}

// Must mirror the aligned allouer branch for branch, since a block from _aligned_malloc cannot go
// to free.
void liberer(void* p, std::align_val_t) noexcept {
#ifdef _WIN32
    _aligned_free(p);
#else
    std::free(p);
#endif
}

}  // namespace

void* operator new(std::size_t n) { return allouer(n); }
void* operator new[](std::size_t n) { return allouer(n); }
// An exception leaving a noexcept function would end the program, so bad_alloc becomes a null
// result here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allouer(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) { return allouer(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allouer(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return allouer(n, a);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept { return operator new(n, a, t); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The size is ignored and nothing is subtracted from octets, which keeps a running total and not
// the memory in use.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The language calls the nothrow deletes when a constructor throws inside a nothrow new
// expression.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t a) noexcept { liberer(p, a); }
void operator delete[](void* p, std::align_val_t a) noexcept { liberer(p, a); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { liberer(p, a); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { liberer(p, a); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept { liberer(p, a); }
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept { liberer(p, a); }
