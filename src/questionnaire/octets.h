#pragma once
// Byte work that the readers and writers of the data files share, done 16
// bytes at a time where the processor has SSE2 (every x86-64 one), and with
// SSSE3 or AVX2 where it has them: finding the next byte of a kind, counting
// line feeds, the 0x00 of a question file, and the text-mode translations.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define DOV_SSE2 1
#endif

namespace dov::octets {

#ifdef DOV_SSE2
inline unsigned masque(const char* p, __m128i c) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), c)));
}
#endif

// The first byte c in [p, fin), or fin.
inline const char* prochain(const char* p, const char* fin, char c) {
#ifdef DOV_SSE2
    const __m128i v = _mm_set1_epi8(c);
    for (; fin - p >= 16; p += 16)
        if (const unsigned m = masque(p, v)) return p + std::countr_zero(m);
#endif
    while (p < fin && *p != c) ++p;
    return p;
}

inline std::size_t compter(const char* p, const char* fin, char c) {
    std::size_t n = 0;
#ifdef DOV_SSE2
    // Byte counters summed every 255 blocks, at most.
    const __m128i v = _mm_set1_epi8(c);
    while (fin - p >= 16) {
        __m128i compte = _mm_setzero_si128();
        for (int k = 0; k < 255 && fin - p >= 16; ++k, p += 16)
            compte = _mm_sub_epi8(compte, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), v));
        const __m128i somme = _mm_sad_epu8(compte, _mm_setzero_si128());
        n += static_cast<std::size_t>(_mm_cvtsi128_si32(somme)) + static_cast<std::size_t>(_mm_extract_epi16(somme, 4));
    }
#endif
    for (; p < fin; ++p) n += *p == c;
    return n;
}

// Read translation: the n bytes at src, as on disk, become at dst (dst <= src,
// the same buffer or not) what a reader of the file sees: every CR dropped,
// nothing from the first 0x1A on. Returns the number of bytes at dst.
std::size_t traduireLecture(char* dst, const char* src, std::size_t n);

// Looks at [p, fin) by blocks of 64 bytes while a whole block is left:
// appends the place of each 0x00 to `nuls` (n counts them; `nuls` has room
// for as many as there are bytes, and 4 more). Stops at the first block
// that holds a 0x1A; returns where it stopped.
const char* noterNuls(const char* p, const char* fin, const char** nuls, std::size_t& n);

// Write translation, appended to `sortie`: every LF becomes CR LF.
void traduireEcriture(std::string_view octets, std::string& sortie);
// Both translations at once: appends what bytes as on disk become once read
// and written again (CRs dropped, each LF written as CR LF).
void relire(std::string_view surDisque, std::string& sortie);

// Appends the bytes that a field read from the bytes `surDisque` is written
// back as: reading drops its CRs, its in-memory form holds each LF as
// CR CR LF, and the write translation turns that into CR CR CR LF.
void reecrire(std::string_view surDisque, std::string& sortie);
// Appends the in-memory form of a text read from the bytes `surDisque`: its
// CRs dropped, each LF as CR CR LF (what lireTexte stores).
void versMemoire(std::string_view surDisque, std::string& sortie);

}  // namespace dov::octets
