#include "questionnaire/texte.h"

#include <algorithm>
#include <array>

namespace dov {

namespace {
// 0x80..0x9F: the part of Windows-1252 that differs from Latin-1.
constexpr std::array<char32_t, 32> kHaut = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// What the question files hold for the characters Windows-1252 lacks, so
// that the earlier program shows a pupil something readable: the symbols of
// the trades (units, tolerances, phases, angles) and the whole Greek
// alphabet. In increasing code points; the bytes are Windows-1252 (0xB5 is
// "µ", 0xB0 "°", 0xB7 "·", 0xA0 a non-breaking space, 0xD8 "Ø", 0xE0 "à",
// 0xE9 "é"). An entry, once released, never changes: the full texts kept
// beside a question file are checked against the stand-ins it holds.
constexpr Repli kReplis[] = {
    // Greek capitals (Ω is the ohm of the trades), then with their accents.
    {0x0386, "Alpha"}, {0x0388, "Epsilon"}, {0x0389, "Eta"}, {0x038A, "Iota"},
    {0x038C, "Omicron"}, {0x038E, "Upsilon"}, {0x038F, "Omega"}, {0x0390, "iota"},
    {0x0391, "Alpha"}, {0x0392, "Beta"}, {0x0393, "Gamma"}, {0x0394, "Delta"},
    {0x0395, "Epsilon"}, {0x0396, "Zeta"}, {0x0397, "Eta"}, {0x0398, "Theta"},
    {0x0399, "Iota"}, {0x039A, "Kappa"}, {0x039B, "Lambda"}, {0x039C, "Mu"},
    {0x039D, "Nu"}, {0x039E, "Xi"}, {0x039F, "Omicron"}, {0x03A0, "Pi"},
    {0x03A1, "Rho"}, {0x03A3, "Sigma"}, {0x03A4, "Tau"}, {0x03A5, "Upsilon"},
    {0x03A6, "Phi"}, {0x03A7, "Chi"}, {0x03A8, "Psi"}, {0x03A9, "Ohm"},
    {0x03AA, "Iota"}, {0x03AB, "Upsilon"},
    // Greek small letters (μ as the micro sign, which the code page has).
    {0x03AC, "alpha"}, {0x03AD, "epsilon"}, {0x03AE, "eta"}, {0x03AF, "iota"},
    {0x03B0, "upsilon"},
    {0x03B1, "alpha"}, {0x03B2, "beta"}, {0x03B3, "gamma"}, {0x03B4, "delta"},
    {0x03B5, "epsilon"}, {0x03B6, "zeta"}, {0x03B7, "eta"}, {0x03B8, "theta"},
    {0x03B9, "iota"}, {0x03BA, "kappa"}, {0x03BB, "lambda"}, {0x03BC, "\xB5"},
    {0x03BD, "nu"}, {0x03BE, "xi"}, {0x03BF, "omicron"}, {0x03C0, "pi"},
    {0x03C1, "rho"}, {0x03C2, "sigma"}, {0x03C3, "sigma"}, {0x03C4, "tau"},
    {0x03C5, "upsilon"}, {0x03C6, "phi"}, {0x03C7, "chi"}, {0x03C8, "psi"},
    {0x03C9, "omega"}, {0x03CA, "iota"}, {0x03CB, "upsilon"}, {0x03CC, "omicron"},
    {0x03CD, "upsilon"}, {0x03CE, "omega"},
    // Their other forms, as formulas write them.
    {0x03D1, "theta"}, {0x03D5, "phi"}, {0x03D6, "pi"}, {0x03F0, "kappa"},
    {0x03F1, "rho"}, {0x03F5, "epsilon"},
    // Spaces, dashes, primes.
    {0x2002, " "}, {0x2003, " "}, {0x2004, " "}, {0x2005, " "}, {0x2006, " "},
    {0x2007, "\xA0"}, {0x2008, " "}, {0x2009, " "}, {0x200A, " "},
    {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2015, "-"},
    {0x202F, "\xA0"}, {0x2032, "'"}, {0x2033, "''"}, {0x2044, "/"},
    // Exponents and indices: "m⁻¹" as "m^-1", "U₀" as "U0".
    {0x2070, "^0"}, {0x2074, "^4"}, {0x2075, "^5"}, {0x2076, "^6"}, {0x2077, "^7"},
    {0x2078, "^8"}, {0x2079, "^9"}, {0x207A, "^+"}, {0x207B, "^-"}, {0x207F, "^n"},
    {0x2080, "0"}, {0x2081, "1"}, {0x2082, "2"}, {0x2083, "3"}, {0x2084, "4"},
    {0x2085, "5"}, {0x2086, "6"}, {0x2087, "7"}, {0x2088, "8"}, {0x2089, "9"},
    // Units.
    {0x2103, "\xB0" "C"}, {0x2109, "\xB0" "F"}, {0x2116, "No"}, {0x2126, "Ohm"},
    {0x212A, "K"}, {0x212B, "\xC5"},
    {0x2153, "1/3"}, {0x2154, "2/3"}, {0x215B, "1/8"}, {0x215C, "3/8"}, {0x215D, "5/8"}, {0x215E, "7/8"},
    // Arrows.
    {0x2190, "<-"}, {0x2192, "->"}, {0x2194, "<->"}, {0x21D0, "<="}, {0x21D2, "=>"}, {0x21D4, "<=>"},
    // Mathematics.
    {0x2202, "d"}, {0x2206, "Delta"}, {0x2207, "nabla"}, {0x2211, "somme "}, {0x2212, "-"},
    {0x2213, "-/+"}, {0x2215, "/"}, {0x2217, "*"}, {0x2218, "\xB0"}, {0x2219, "\xB7"},
    {0x221A, "racine de "}, {0x221B, "racine cubique de "}, {0x221D, "proportionnel \xE0 "},
    {0x221E, "infini"}, {0x2220, "angle "}, {0x2225, "//"}, {0x222B, "int\xE9grale "},
    {0x2243, "~="}, {0x2245, "~="}, {0x2248, "~="}, {0x2260, "<>"}, {0x2261, "=="},
    {0x2264, "<="}, {0x2265, ">="}, {0x226A, "<<"}, {0x226B, ">>"},
    {0x22A5, "perpendiculaire \xE0 "}, {0x22C5, "\xB7"}, {0x2300, "\xD8"},
};

// Strictly increasing, so a code point entered twice fails as a misplaced one does, and the build
// stops before repli() could miss an entry.
constexpr bool enOrdre() {
    for (std::size_t i = 1; i < std::size(kReplis); ++i)
        if (kReplis[i - 1].caractere >= kReplis[i].caractere) return false;
    return true;
}
static_assert(enOrdre(), "the table of stand-ins is searched by halves");

}  // namespace

char32_t versUnicode(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) return kHaut[b - 0x80];
    return b;
}

unsigned char depuisUnicode(char32_t c) {
    // Code points 0x80 to 0x9F are left to the search below, because those byte values mean other
    // characters: U+0081 is found in the table, but U+0080 is not and gives '?'.
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < kHaut.size(); ++i)
        if (kHaut[i] == c) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

// '?' is both a real character and the mark of failure, so it has to be tested before the
// conversion.
bool dansWindows1252(char32_t c) { return c == '?' || depuisUnicode(c) != '?'; }

const Repli* tableDesReplis(std::size_t& taille) {
    taille = std::size(kReplis);
    return kReplis;
}

std::string_view repli(char32_t c) {
    // A one-byte result is a view into this static array, so it stays valid after the return, as
    // the literals of the table do. It is filled on the first call.
    static const auto octets = [] {
        std::array<char, 256> o{};
        for (int b = 0; b < 256; ++b) o[static_cast<std::size_t>(b)] = static_cast<char>(b);
        return o;
    }();
    const unsigned char b = depuisUnicode(c);
    if (b != '?' || c == '?') return std::string_view(&octets[b], 1);
    const Repli* fin = std::end(kReplis);
    // The first entry not below c may be a neighbour: 0x03A2, absent from the table, lands on
    // 0x03A3. Hence the test for equality, after the test for fin, since a code point above 0x2300
    // lands past the last entry.
    const Repli* r = std::lower_bound(std::begin(kReplis), fin, c, [](const Repli& e, char32_t x) { return e.caractere < x; });
    if (r != fin && r->caractere == c) return r->octets;
    return "?";
}

// c must be a Unicode scalar value, as nothing is rejected here. The lead byte carries the length
// and the top bits, each following byte six more: 0xE9 gives 0xC3 0xA9.
void ajouterUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// i must be inside u. When the result is 0, c may hold a partly built value and must not be used.
std::size_t lireUtf8(std::string_view u, std::size_t i, char32_t& c) {
    const unsigned char b = static_cast<unsigned char>(u[i]);
    std::size_t n;
    char32_t min;
    if (b < 0x80) { c = b; return 1; }
    // min is the smallest code point that needs n bytes. It exposes overlong forms at the end:
    // 0xC0 0xAF decodes to 0x2F, below 0x80.
    if ((b & 0xE0) == 0xC0) { c = b & 0x1F; n = 2; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; n = 3; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; n = 4; min = 0x10000; }
    else return 0;
    if (i + n > u.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char s = static_cast<unsigned char>(u[i + k]);
        if ((s & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
    return n;
}

namespace {
// The bytes of UTF-8 text u, and whether it holds a character the code page
// lacks.
bool replier(std::string_view u, std::string& r) {
    r.reserve(u.size());
    bool manque = false;
    for (std::size_t i = 0; i < u.size();) {
        const unsigned char b = static_cast<unsigned char>(u[i]);
        if (b < 0x80) {
            r += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t c;
        const std::size_t n = lireUtf8(u, i, c);
        if (n == 0) {
            r += '?';
            ++i;
            continue;
        }
        const unsigned char o = depuisUnicode(c);
        if (o != '?') {
            r += static_cast<char>(o);
        } else {
            manque = true;
            r += repli(c);
        }
        i += n;
    }
    return manque;
}
}  // namespace

std::string repliUtf8(std::string_view utf8) {
    std::string r;
    replier(utf8, r);
    return r;
}

Texte Texte::depuisUtf8(std::string_view u) {
    std::string r;
    if (!replier(u, r)) return Texte(std::move(r));
    // The whole form as it reads: what is not UTF-8 there is '?', as in the
    // bytes.
    std::string complet;
    complet.reserve(u.size());
    // This walk must advance as replier does, one byte on failure and n otherwise, so that both
    // forms hold the same characters: for "5 Ω" the bytes are "5 Ohm" and the whole form "5 Ω".
    for (std::size_t i = 0; i < u.size();) {
        char32_t c;
        const std::size_t n = lireUtf8(u, i, c);
        if (n == 0) {
            complet += '?';
            ++i;
        } else {
            complet.append(u.substr(i, n));
            i += n;
        }
    }
    return avecComplet(std::move(r), complet);
}

Texte Texte::avecComplet(std::string octets, std::string_view utf8) {
    Texte t(std::move(octets));
    t.complet_ = detail::FormeComplete(std::string(utf8), t.octets_);
    return t;
}

std::string Texte::enUtf8() const {
    if (const std::string* c = complet()) return *c;
    std::string r;
    r.reserve(octets_.size());
    for (unsigned char b : octets_) ajouterUtf8(r, versUnicode(b));
    return r;
}

Texte& Texte::operator+=(const Texte& t) {
    const std::string* a = complet();
    const std::string* b = t.complet();
    if (!a && !b) {
        octets_ += t.octets_;
        // A form left over from before a change through octets() must go, or it could come back:
        // one made for "Ohm", with the bytes cut to "Oh", would match again once "m" was added.
        complet_.reset();
        return *this;
    }
    // The joined form is built before octets_ changes, since complet() and enUtf8() depend on the
    // bytes as they were. This also makes t += t work, where b points into the form about to be
    // replaced.
    std::string u = a ? *a : enUtf8();
    u += b ? *b : t.enUtf8();
    octets_ += t.octets_;
    complet_ = detail::FormeComplete(std::move(u), octets_);
    return *this;
}

Texte& Texte::operator+=(char c) {
    if (const std::string* a = complet()) {
        std::string u = *a;
        ajouterUtf8(u, versUnicode(static_cast<unsigned char>(c)));
        octets_ += c;
        complet_ = detail::FormeComplete(std::move(u), octets_);
        return *this;
    }
    octets_ += c;
    complet_.reset();
    return *this;
}

std::strong_ordering operator<=>(const Texte& a, const Texte& b) {
    if (auto o = a.octets_ <=> b.octets_; o != 0) return o;
    const std::string* x = a.complet();
    const std::string* y = b.complet();
    if (!x || !y) return (x != nullptr) <=> (y != nullptr);
    return *x <=> *y;
}

Texte enDecimal(long long n) { return Texte(std::to_string(n)); }

}  // namespace dov
