// The texts: every character kept, the question files' bytes holding a
// readable stand-in for those Windows-1252 lacks.
#include "questionnaire/texte.h"

#include <gtest/gtest.h>

#include <string>

#include "support/support.h"

namespace dov::essais {
namespace {

// Checks that a Texte built from UTF-8 offers two views of one text: octets(), the Windows-1252
// bytes with replacements, and enUtf8(), the exact characters. The parameter lists below feed one
// parameterised test with pairs of strings, while the plain tests cover the table itself,
// comparison, joining, changes made to the bytes and malformed input. complet() ties the views
// together: it is null when the bytes alone say everything. The tests share no state, so their
// order does not matter.
struct Remplacement {
    const char* caractere;  // UTF-8
    const char* octets;     // what the question files hold (Windows-1252)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Remplacement. A failing case then shows its character.
void PrintTo(const Remplacement& r, std::ostream* os) { *os << r.caractere; }

class TableDesRemplacements : public ::testing::TestWithParam<Remplacement> {};

// The symbols of the trades that the editor offers, and the whole Greek
// alphabet; those Windows-1252 has are themselves.
INSTANTIATE_TEST_SUITE_P(
    Symboles, TableDesRemplacements,
    ::testing::Values(Remplacement{"\u03A9", "Ohm"}, Remplacement{"\u2126", "Ohm"}, Remplacement{"µ", "\xB5"},
                      Remplacement{"μ", "\xB5"}, Remplacement{"°", "\xB0"}, Remplacement{"±", "\xB1"},
                      Remplacement{"×", "\xD7"}, Remplacement{"÷", "\xF7"}, Remplacement{"√", "racine de "},
                      Remplacement{"π", "pi"}, Remplacement{"\u0394", "Delta"}, Remplacement{"\u2206", "Delta"},
                      Remplacement{"≤", "<="}, Remplacement{"≥", ">="}, Remplacement{"≠", "<>"},
                      Remplacement{"≈", "~="}, Remplacement{"→", "->"}, Remplacement{"∞", "infini"},
                      Remplacement{"²", "\xB2"}, Remplacement{"³", "\xB3"}, Remplacement{"λ", "lambda"},
                      Remplacement{"φ", "phi"}, Remplacement{"α", "alpha"}, Remplacement{"β", "beta"},
                      Remplacement{"θ", "theta"}, Remplacement{"ρ", "rho"}, Remplacement{"ε", "epsilon"},
                      Remplacement{"−", "-"}, Remplacement{"⁻", "^-"}, Remplacement{"₀", "0"},
                      Remplacement{"℃", "\xB0" "C"}, Remplacement{"⌀", "\xD8"}, Remplacement{"∠", "angle "},
                      Remplacement{"\u202F", "\xA0"}, Remplacement{"€", "\x80"}, Remplacement{"œ", "\x9C"}));

// Several letters share one replacement, so the bytes alone cannot give the letter back: ς and σ
// both become "sigma", and ά becomes "alpha" like α. Capital Ω gives "Ohm", as in the list of
// symbols, and μ gives the micro sign's byte 0xB5.
INSTANTIATE_TEST_SUITE_P(
    AlphabetGrec, TableDesRemplacements,
    ::testing::Values(
        Remplacement{"Α", "Alpha"}, Remplacement{"Β", "Beta"}, Remplacement{"Γ", "Gamma"}, Remplacement{"Δ", "Delta"},
        Remplacement{"Ε", "Epsilon"}, Remplacement{"Ζ", "Zeta"}, Remplacement{"Η", "Eta"}, Remplacement{"Θ", "Theta"},
        Remplacement{"Ι", "Iota"}, Remplacement{"Κ", "Kappa"}, Remplacement{"Λ", "Lambda"}, Remplacement{"Μ", "Mu"},
        Remplacement{"Ν", "Nu"}, Remplacement{"Ξ", "Xi"}, Remplacement{"Ο", "Omicron"}, Remplacement{"Π", "Pi"},
        Remplacement{"Ρ", "Rho"}, Remplacement{"Σ", "Sigma"}, Remplacement{"Τ", "Tau"}, Remplacement{"Υ", "Upsilon"},
        Remplacement{"Φ", "Phi"}, Remplacement{"Χ", "Chi"}, Remplacement{"Ψ", "Psi"}, Remplacement{"Ω", "Ohm"},
        Remplacement{"α", "alpha"}, Remplacement{"β", "beta"}, Remplacement{"γ", "gamma"}, Remplacement{"δ", "delta"},
        Remplacement{"ε", "epsilon"}, Remplacement{"ζ", "zeta"}, Remplacement{"η", "eta"}, Remplacement{"θ", "theta"},
        Remplacement{"ι", "iota"}, Remplacement{"κ", "kappa"}, Remplacement{"λ", "lambda"}, Remplacement{"μ", "\xB5"},
        Remplacement{"ν", "nu"}, Remplacement{"ξ", "xi"}, Remplacement{"ο", "omicron"}, Remplacement{"π", "pi"},
        Remplacement{"ρ", "rho"}, Remplacement{"ς", "sigma"}, Remplacement{"σ", "sigma"}, Remplacement{"τ", "tau"},
        Remplacement{"υ", "upsilon"}, Remplacement{"φ", "phi"}, Remplacement{"χ", "chi"}, Remplacement{"ψ", "psi"},
        Remplacement{"ω", "omega"}, Remplacement{"ά", "alpha"}, Remplacement{"ώ", "omega"}));

// What the table lacks: "?".
INSTANTIATE_TEST_SUITE_P(Inconnus, TableDesRemplacements,
                         ::testing::Values(Remplacement{"Ł", "?"}, Remplacement{"中", "?"}, Remplacement{"😀", "?"},
                                           Remplacement{"\u2191", "?"}));

// Each parameter is tried alone, then inside a sentence, because a text that mixes replaced and
// plain characters must keep both views right.
TEST_P(TableDesRemplacements, LeFichierGardeLeRemplacementEtLeTexteToutSesCaracteres) {
    const Remplacement& r = GetParam();
    const Texte t = Texte::depuisUtf8(r.caractere);
    EXPECT_EQ(t.octets(), r.octets);
    // Shown, exported, printed: the character itself.
    EXPECT_EQ(t.enUtf8(), r.caractere);
    char32_t c = 0;
    // The number of bytes read must be the whole string, so a parameter has to be exactly one code
    // point. This is an ASSERT because c is used just below.
    ASSERT_EQ(lireUtf8(r.caractere, 0, c), std::string(r.caractere).size());
    // Only a character the code page lacks makes the text carry more.
    EXPECT_EQ(t.complet() == nullptr, dansWindows1252(c));
    // In a sentence, the same bytes in its place.
    const Texte phrase = Texte::depuisUtf8(std::string("R = 10 ") + r.caractere + " !");
    // A replacement goes in with its own spaces and nothing is trimmed: "√" gives "R = 10 racine
    // de  !", with two spaces before the mark.
    EXPECT_EQ(phrase.octets(), std::string("R = 10 ") + r.octets + " !");
    EXPECT_EQ(phrase.enUtf8(), std::string("R = 10 ") + r.caractere + " !");
}

TEST(Textes, LaTableEstEnOrdreEtSesRemplacementsSontLisibles) {
    std::size_t n = 0;
    const Repli* table = tableDesReplis(n);
    // Without a minimum size, an empty table would pass, since the loop would check nothing.
    ASSERT_GT(n, 100u);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string o = table[i].octets;
        if (i > 0) {
            // The order is strict, so this also rules out two entries for one character.
            EXPECT_LT(table[i - 1].caractere, table[i].caractere) << i;
        }
        // A character the code page lacks, never one it has.
        EXPECT_FALSE(dansWindows1252(table[i].caractere)) << std::hex << static_cast<unsigned>(table[i].caractere);
        // An empty replacement would make the character vanish from the question files.
        EXPECT_FALSE(o.empty());
        for (const char c : o) {
            // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
            // Between 0x80 and 0x9F, a byte that versUnicode returns unchanged counts as
            // undefined, while 0x80 becomes € (U+20AC) and passes.
            const auto b = static_cast<unsigned char>(c);
            // Printable Windows-1252 characters only: no control, no line
            // break, no byte the code page leaves undefined, never '?'.
            EXPECT_TRUE(b >= 0x20 && b != 0x7F && b != '?' && (b < 0x80 || b >= 0xA0 || versUnicode(b) != b)) << o;
        }
        // The lookup must find each entry of the table it is meant to search.
        EXPECT_EQ(repli(table[i].caractere), o);
    }
}

TEST(Textes, UnTexteQuiTientDansWindows1252NePorteRienDePlus) {
    const Texte a = "Électricité : 230 V ± 10 %, 50 Hz, œ, €"_t;
    EXPECT_EQ(a.complet(), nullptr);
    // With nothing extra to carry, a text read from UTF-8 equals one built straight from its
    // bytes, and equals the plain C string too.
    EXPECT_EQ(a, Texte(a.octets()));
    EXPECT_EQ(a, a.octets().c_str());
}

TEST(Textes, UnTexteEtSonRemplacementTapeSontDeuxTextes) {
    const Texte omega = "R = 10 Ω"_t;
    const Texte ohm = "R = 10 Ohm"_t;
    // Equal bytes are the premise here: comparing octets() alone would call these two texts the
    // same.
    EXPECT_EQ(omega.octets(), ohm.octets());
    EXPECT_NE(omega, ohm);
    EXPECT_FALSE(omega == "R = 10 Ohm");
    // The order must separate them as well, or a sorted container would merge two texts that ==
    // tells apart.
    EXPECT_TRUE(omega < ohm || ohm < omega);
    EXPECT_EQ(omega, "R = 10 Ω"_t);
    // A copy keeps every character, and is its own.
    Texte copie = omega;
    EXPECT_EQ(copie, omega);
    // Appending to the copy must leave the original alone, so the two cannot share the characters
    // kept beside the bytes.
    copie += "."_t;
    EXPECT_EQ(copie.enUtf8(), "R = 10 Ω.");
    EXPECT_EQ(omega.enUtf8(), "R = 10 Ω");
}

TEST(Textes, LesAssemblagesGardentChaqueCaractere) {
    const Texte a = "U ≤ 50 V"_t;
    const Texte b = " et I → 0"_t;
    const Texte c = a + b + Texte("; fin");
    EXPECT_EQ(c.enUtf8(), "U ≤ 50 V et I → 0; fin");
    EXPECT_EQ(c.octets(), "U <= 50 V et I -> 0; fin");
    Texte d = a;
    // A single char is taken as a Windows-1252 byte, so 0xE9 is é, even when the text already
    // carries characters beyond the code page.
    d += '\xE9';
    EXPECT_EQ(d.enUtf8(), "U ≤ 50 Vé");
    // Here only the right-hand side carries more than its bytes, so the result has to start
    // carrying more at the join.
    Texte e = Texte("x = ") + "√2"_t;
    EXPECT_EQ(e.enUtf8(), "x = √2");
    EXPECT_EQ(e.octets(), "x = racine de 2");
}

TEST(Textes, ChangerLesOctetsLaisseLeTexteCeQueDisentSesOctets) {
    Texte t = "π r²"_t;
    // Checked first, so that the null pointer found after the change proves that something was
    // dropped.
    ASSERT_NE(t.complet(), nullptr);
    // Writing through octets() makes the bytes the only truth. "π r²" was stored as "pi r²", so π
    // now reads back as "pi", while ² survives because the code page has it.
    t.octets() += "!";
    EXPECT_EQ(t.complet(), nullptr);
    EXPECT_EQ(t.enUtf8(), "pi r²!");
}

TEST(Textes, CeQuiNEstPasDeLUtf8DevientUnPointDInterrogation) {
    struct Cas {
        std::string entree, octets, utf8;
    } cas[] = {
        {"a\xFF" "b", "a?b", "a?b"},
        {"\xC0\x80", "??", "??"},                 // overlong NUL
        {"\xED\xA0\x80", "???", "???"},           // a surrogate
        {"\xF4\x90\x80\x80", "????", "????"},     // beyond U+10FFFF
        {"Ω\xE2\x82", "Ohm??", "Ω??"},            // cut at the end
    };
    for (const Cas& c : cas) {
        const Texte t = Texte::depuisUtf8(c.entree);
        // The input is shown in hexadecimal on failure, since malformed bytes would not print
        // readably.
        EXPECT_EQ(t.octets(), c.octets) << enHexa(c.entree);
        EXPECT_EQ(t.enUtf8(), c.utf8) << enHexa(c.entree);
    }
}

TEST(Textes, LesDeuxCentCinquanteSixOctetsFontToujoursLAllerRetour) {
    std::string tous;
    // The counter is an int because an unsigned char would wrap to 0 before reaching 256. Byte 0
    // is included, so the text must go by its length and not stop at a NUL.
    for (int b = 0; b < 256; ++b) tous += static_cast<char>(b);
    const Texte t(tous);
    EXPECT_EQ(Texte::depuisUtf8(t.enUtf8()), t);
    // Even the bytes the code page leaves undefined must come back as plain bytes, with nothing
    // kept beside them.
    EXPECT_EQ(Texte::depuisUtf8(t.enUtf8()).complet(), nullptr);
}

}  // namespace
}  // namespace dov::essais
