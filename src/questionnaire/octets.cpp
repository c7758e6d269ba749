#include "questionnaire/octets.h"

#include <array>

#if defined(DOV_SSE2) && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define DOV_SSSE3 1
#endif

namespace dov::octets {

namespace {

// n bytes whose CRs are dropped, one at a time; false at a 0x1A, which ends
// the readable content (what came before it is kept).
inline bool traduireOctetParOctet(char*& d, const char* s, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        const char c = s[k];
        if (c == '\x1A') return false;
        *d = c;
        d += c != '\r';
    }
    return true;
}

#ifdef DOV_SSSE3
// For each set of CR positions among 8 bytes, the shuffle that packs the
// other bytes to the front.
constexpr std::array<std::uint64_t, 256> kTasser = [] {
    std::array<std::uint64_t, 256> t{};
    for (unsigned m = 0; m < 256; ++m) {
        std::uint64_t v = 0;
        unsigned j = 0;
        for (unsigned k = 0; k < 8; ++k)
            if (!((m >> k) & 1)) v |= std::uint64_t{k} << (8 * j++);
        for (; j < 8; ++j) v |= std::uint64_t{0x80} << (8 * j);
        t[m] = v;
    }
    return t;
}();

// A block of 16 bytes holding a CR and no 0x1A, packed in two shuffles.
__attribute__((target("ssse3,popcnt"))) std::size_t traduireSsse3(char* dst, const char* src, std::size_t n) {
    char* d = dst;
    const char* s = src;
    const char* const fin = src + n;
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i sub = _mm_set1_epi8('\x1A');
    for (; fin - s >= 16; s += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i estCr = _mm_cmpeq_epi8(v, cr);
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(estCr, _mm_cmpeq_epi8(v, sub))));
        if (m == 0) {
            if (d != s) _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
            d += 16;
            continue;
        }
        const unsigned crs = static_cast<unsigned>(_mm_movemask_epi8(estCr));
        if (crs != m) {
            traduireOctetParOctet(d, s, 16);
            return static_cast<std::size_t>(d - dst);
        }
        const unsigned bas = crs & 0xFF, haut = crs >> 8;
        const __m128i ordre = _mm_set_epi64x(static_cast<long long>(kTasser[haut] + 0x0808080808080808ULL),
                                             static_cast<long long>(kTasser[bas]));
        const __m128i tasse = _mm_shuffle_epi8(v, ordre);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), tasse);
        d += 8 - std::popcount(bas);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_srli_si128(tasse, 8));
        d += 8 - std::popcount(haut);
    }
    traduireOctetParOctet(d, s, static_cast<std::size_t>(fin - s));
    return static_cast<std::size_t>(d - dst);
}

bool aSsse3() {
    static const bool oui = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    }();
    return oui;
}
#endif

// Each LF of o preceded by `crs` CRs, appended to sortie.
void avantChaqueSaut(std::string_view o, std::size_t crs, std::string& sortie) {
    const char* p = o.data();
    const char* const fin = p + o.size();
    const std::size_t sauts = compter(p, fin, '\n');
    const std::size_t base = sortie.size();
    // 16 bytes of room past the end: whole blocks are stored, then the
    // part after a line feed is written again.
    sortie.resize(base + o.size() + crs * sauts + 16);
    char* d = sortie.data() + base;
#ifdef DOV_SSE2
    const __m128i lf = _mm_set1_epi8('\n');
    while (fin - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        if (m == 0) {
            p += 16;
            d += 16;
            continue;
        }
        const unsigned k = static_cast<unsigned>(std::countr_zero(m));
        d += k;
        p += k + 1;
        std::memcpy(d, "\r\r\r", crs);
        d += crs;
        *d++ = '\n';
    }
#endif
    for (; p < fin; ++p) {
        if (*p == '\n') {
            std::memcpy(d, "\r\r\r", crs);
            d += crs;
        }
        *d++ = *p;
    }
    sortie.resize(static_cast<std::size_t>(d - sortie.data()));
}

}  // namespace

std::size_t traduireLecture(char* dst, const char* src, std::size_t n) {
#ifdef DOV_SSSE3
    if (aSsse3()) return traduireSsse3(dst, src, n);
#endif
    char* d = dst;
    const char* s = src;
    const char* const fin = src + n;
#ifdef DOV_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i sub = _mm_set1_epi8('\x1A');
    for (; fin - s >= 16; s += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, sub))) == 0) {
            if (d != s) _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
            d += 16;
            continue;
        }
        if (!traduireOctetParOctet(d, s, 16)) return static_cast<std::size_t>(d - dst);
    }
#endif
    traduireOctetParOctet(d, s, static_cast<std::size_t>(fin - s));
    return static_cast<std::size_t>(d - dst);
}

void traduireEcriture(std::string_view octets, std::string& sortie) { avantChaqueSaut(octets, 1, sortie); }

namespace {

// Appends o with every CR left out and every LF written as `saut`.
template <std::size_t K>
void sansCRAvecSauts(std::string_view o, const char (&saut)[K], std::string& sortie) {
    constexpr std::size_t n = K - 1;
    const char* p = o.data();
    const char* const fin = p + o.size();
    const std::size_t base = sortie.size();
    sortie.resize(base + o.size() + (n - 1) * compter(p, fin, '\n') + 16);
    char* d = sortie.data() + base;
#ifdef DOV_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (fin - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
        const unsigned m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (m == 0) {
            p += 16;
            d += 16;
            continue;
        }
        const unsigned k = static_cast<unsigned>(std::countr_zero(m));
        d += k;
        p += k;
        // A line break as a file stores it, CR LF, in one step.
        if (*p == '\r') ++p;
        if (p < fin && *p == '\n') {
            std::memcpy(d, saut, n);
            d += n;
            ++p;
        }
    }
#endif
    for (; p < fin; ++p) {
        if (*p == '\r') continue;
        if (*p == '\n') {
            std::memcpy(d, saut, n);
            d += n;
        } else {
            *d++ = *p;
        }
    }
    sortie.resize(static_cast<std::size_t>(d - sortie.data()));
}

}  // namespace

void reecrire(std::string_view o, std::string& sortie) { sansCRAvecSauts(o, "\r\r\r\n", sortie); }

void versMemoire(std::string_view o, std::string& sortie) { sansCRAvecSauts(o, "\r\r\n", sortie); }

}  // namespace dov::octets
