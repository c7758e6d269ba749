#include "questionnaire/octets.h"

#include <array>

#if defined(DOV_SSE2) && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define DOV_SSSE3 1
#define DOV_AVX2 1
#endif

namespace dov::octets {

namespace essai {
int niveauInstructions = 2;
}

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

// The 16 bytes of v without those whose bit is set in m, written at d, in
// two shuffles; returns the end of what was written (d + 16 - popcount(m)).
// Stores 16 bytes from d at most.
__attribute__((target("ssse3,popcnt"))) inline char* tasser(__m128i v, unsigned m, char* d) {
    const unsigned bas = m & 0xFF, haut = m >> 8;
    const __m128i ordre = _mm_set_epi64x(static_cast<long long>(kTasser[haut] + 0x0808080808080808ULL),
                                         static_cast<long long>(kTasser[bas]));
    const __m128i tasse = _mm_shuffle_epi8(v, ordre);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), tasse);
    d += 8 - std::popcount(bas);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_srli_si128(tasse, 8));
    return d + 8 - std::popcount(haut);
}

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
        d = tasser(v, crs, d);
    }
    traduireOctetParOctet(d, s, static_cast<std::size_t>(fin - s));
    return static_cast<std::size_t>(d - dst);
}

bool aSsse3() {
    static const bool oui = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    }();
    return oui && essai::niveauInstructions >= 1;
}
#endif

#ifdef DOV_AVX2
bool aAvx2() {
    static const bool oui = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
    }();
    return oui && essai::niveauInstructions >= 2;
}
#endif

#ifdef DOV_AVX2
__attribute__((target("avx2,bmi,popcnt"))) const char* noterNulsAvx2(const char* p, const char* fin,
                                                                        const char** nuls, std::size_t& n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sub = _mm256_set1_epi8('\x1A');
    std::size_t compte = n;
    for (; fin - p >= 64; p += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i s = _mm256_or_si256(_mm256_cmpeq_epi8(a, sub), _mm256_cmpeq_epi8(b, sub));
        if (!_mm256_testz_si256(s, s)) break;
        std::uint64_t m = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, zero))) |
                          (std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, zero)))}
                           << 32);
        // Three places written whatever the block holds (tzcnt of nothing is
        // 64), as many counted as it has; a block rarely holds more.
        const char** o = nuls + compte;
        compte += static_cast<std::size_t>(_mm_popcnt_u64(m));
        o[0] = p + _tzcnt_u64(m);
        m = _blsr_u64(m);
        o[1] = p + _tzcnt_u64(m);
        m = _blsr_u64(m);
        o[2] = p + _tzcnt_u64(m);
        m = _blsr_u64(m);
        for (o += 3; m; m = _blsr_u64(m)) *o++ = p + _tzcnt_u64(m);
    }
    n = compte;
    return p;
}
#endif

// The number of bits set, without the instruction that older processors
// lack (std::popcount would call the compiler's library for it).
inline int bits(std::uint64_t m) {
    m = m - ((m >> 1) & 0x5555555555555555ULL);
    m = (m & 0x3333333333333333ULL) + ((m >> 2) & 0x3333333333333333ULL);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((m * 0x0101010101010101ULL) >> 56);
}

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

const char* noterNuls(const char* p, const char* fin, const char** nuls, std::size_t& n) {
#ifdef DOV_AVX2
    if (aAvx2()) return noterNulsAvx2(p, fin, nuls, n);
#endif
#ifdef DOV_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i sub = _mm_set1_epi8('\x1A');
    for (; fin - p >= 64; p += 64) {
        __m128i v[4];
        for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i s = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v[0], sub), _mm_cmpeq_epi8(v[1], sub)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v[2], sub), _mm_cmpeq_epi8(v[3], sub)));
        if (_mm_movemask_epi8(s) != 0) break;
        std::uint64_t m = 0;
        for (int k = 0; k < 4; ++k)
            m |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[k], zero)))} << (16 * k);
        const char** o = nuls + n;
        n += static_cast<std::size_t>(bits(m));
        for (; m; m &= m - 1) *o++ = p + std::countr_zero(m);
    }
#else
    (void)fin;
    (void)nuls;
    (void)n;
#endif
    return p;
}

void traduireEcriture(std::string_view octets, std::string& sortie) { avantChaqueSaut(octets, 1, sortie); }

void ecrireChamp(std::string_view t, std::string& sortie) {
    const char* p = t.data();
    const char* const fin = p + t.size();
    for (;;) {
        const char* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<std::size_t>(fin - p)));
        avantChaqueSaut(std::string_view(p, static_cast<std::size_t>((nul ? nul : fin) - p)), 1, sortie);
        if (!nul) break;
        p = nul + 1;
    }
    sortie += '\0';
}

namespace {

// Appends o with every CR left out and every LF written as `saut`.
template <std::size_t K>
void sansCRAvecSauts(std::string_view o, const char (&saut)[K], std::string& sortie) {
    constexpr std::size_t n = K - 1;
    const char* p = o.data();
    const char* const fin = p + o.size();
    const std::size_t base = sortie.size();
    // Room for a line break every 16 bytes, grown if there are more: the
    // bytes are not counted first. Past the end, 16 bytes more, for whole
    // blocks are stored and the part after a line break written again.
    std::size_t place = o.size() + o.size() / 16 * (n - 1) + 16 + n;
    sortie.resize(base + place);
    char* d = sortie.data() + base;
    char* limite = sortie.data() + sortie.size() - 16 - n;
    auto agrandir = [&] {
        const std::size_t ecrits = static_cast<std::size_t>(d - sortie.data());
        place *= 2;
        sortie.resize(base + place);
        d = sortie.data() + ecrits;
        limite = sortie.data() + sortie.size() - 16 - n;
    };
#ifdef DOV_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (fin - p >= 16) {
        if (d > limite) [[unlikely]]
            agrandir();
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
        // A line break as a file stores it, CR LF or CR CR LF, in one step.
        while (p < fin && *p == '\r') ++p;
        if (p < fin && *p == '\n') {
            std::memcpy(d, saut, n);
            d += n;
            ++p;
        }
    }
#endif
    for (; p < fin; ++p) {
        if (d > limite) agrandir();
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

namespace {

// relire() says it as: a CR is kept when a LF follows it, dropped
// otherwise; a LF gets a CR before it unless it has one. That is every CR
// dropped and each LF written as CR LF, byte by byte.
inline void relireOctet(const char* debut, const char* fin, const char* p, char*& d) {
    const char c = *p;
    if (c == '\r') {
        if (p + 1 < fin && p[1] == '\n') *d++ = '\r';
    } else if (c == '\n') {
        if (p == debut || p[-1] != '\r') *d++ = '\r';
        *d++ = '\n';
    } else {
        *d++ = c;
    }
}

// relire() byte by byte from p to fin, into d.
inline char* relireOctets(const char* debut, const char* fin, const char* p, const char* stop, char* d) {
    for (; p < stop; ++p) relireOctet(debut, fin, p, d);
    return d;
}

#ifdef DOV_SSSE3
// Files that this program writes have a CR before every LF: for a block
// without a LF alone, nothing is added, and the CRs without a LF after them
// are packed out in two shuffles, without a branch on where they are.
__attribute__((target("ssse3,popcnt"))) char* relireSsse3(const char* const debut, const char* const fin, char* d) {
    const char* p = debut;
    if (p < fin) relireOctet(debut, fin, p++, d);
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; fin - p >= 17; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i apres = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i avant = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        const __m128i estCr = _mm_cmpeq_epi8(v, cr);
        const unsigned seul = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(avant, cr), _mm_cmpeq_epi8(v, lf))));
        if (seul != 0) [[unlikely]] {
            d = relireOctets(debut, fin, p, p + 16, d);
            continue;
        }
        const unsigned ote =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(apres, lf), estCr)));
        // Most blocks have no CR to drop: they are copied as they are.
        if (ote == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
            d += 16;
            continue;
        }
        d = tasser(v, ote, d);
    }
    return relireOctets(debut, fin, p, fin, d);
}
#endif

}  // namespace

std::size_t relireVers(std::string_view o, char* d) {
    const char* const debut = o.data();
    const char* const fin = debut + o.size();
    // SSSE3 only: a form 32 bytes at a time with AVX2 took 2.4 times as
    // long over a catalogue's files on an AMD EPYC.
#ifdef DOV_SSSE3
    if (aSsse3()) return static_cast<std::size_t>(relireSsse3(debut, fin, d) - d);
#endif
    return static_cast<std::size_t>(relireOctets(debut, fin, debut, fin, d) - d);
}

void relire(std::string_view o, std::string& sortie) {
    const std::size_t base = sortie.size();
    sortie.resize(base + placePourRelire(o.size()));
    sortie.resize(base + relireVers(o, sortie.data() + base));
}

void versMemoire(std::string_view o, std::string& sortie) { sansCRAvecSauts(o, "\r\r\n", sortie); }

}  // namespace dov::octets
