// Text between our Windows-1252 bytes and what Qt shows.
#include <gtest/gtest.h>

#include <QString>

#include "vcl/passerelle.h"

using dov::Texte;

TEST(TexteQt, LesDeuxCentCinquanteSixOctetsFontLAllerRetour) {
    std::string tous;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. Byte 0 is in the string too, so the conversions must go by length and not stop at a
    // NUL.
    for (int b = 0; b < 256; ++b) tous += static_cast<char>(b);
    const QString q = vcl::versQt(Texte(tous));
    // One UTF-16 unit per byte; a shorter result has to stop the test here, since q.at(b) below
    // needs every index up to 255.
    ASSERT_EQ(q.size(), 256);
    EXPECT_EQ(vcl::depuisQt(q).octets(), tous);
    // The round trip alone would pass with two tables wrong in the same way, so each unit is also
    // checked against dov::versUnicode.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(q.at(b).unicode(), dov::versUnicode(static_cast<unsigned char>(b))) << b;
}

TEST(TexteQt, CaracteresNommes) {
    struct Cas {
        unsigned char octet;
        char16_t caractere;
    };
    const Cas cas[] = {{0x9C, u'œ'}, {0x92, u'’'}, {0x80, u'€'}, {0xE9, u'é'}, {0x8C, u'Œ'}, {0xA0, u'\u00A0'},
                       // the five bytes the code page leaves undefined
                       {0x81, u'\u0081'}, {0x8D, u'\u008D'}, {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x9D, u'\u009D'}};
    for (const Cas& c : cas) {
        const Texte t(std::string(1, static_cast<char>(c.octet)));
        // Cast to int so that a failure prints the byte as a number, not as a raw character.
        EXPECT_EQ(vcl::versQt(t), QString(QChar(c.caractere))) << int(c.octet);
        EXPECT_EQ(vcl::depuisQt(QString(QChar(c.caractere))), t) << int(c.octet);
    }
}

TEST(TexteQt, UnCaractereHorsDuJeuEstGardeEtSesOctetsPortentSonRemplacement) {
    struct Cas {
        const char* utf8;
        const char* octets;
    } cas[] = {
        {"a\u0141b", "a?b"},                // Ł: nothing in the table
        {"x\xF0\x9F\x98\x80y", "x?y"},       // one emoji, one '?'
        {"R = 10 \u03A9", "R = 10 Ohm"},    // Ω
        {"U \u2264 50 V", "U <= 50 V"},     // ≤
        {"\u221A2 \u2248 1,41", "racine de 2 ~= 1,41"},
    };
    for (const Cas& c : cas) {
        const QString q = QString::fromUtf8(c.utf8);
        // The replacement goes by whole character: the emoji is two UTF-16 units in q, yet gives a
        // single '?'.
        const dov::Texte t = vcl::depuisQt(q);
        EXPECT_EQ(t.octets(), c.octets) << c.utf8;
        // Must stop the case when nothing was kept, as the next line dereferences the result.
        ASSERT_TRUE(t.complet()) << c.utf8;
        EXPECT_EQ(*t.complet(), c.utf8);
        // What is shown is every character, as typed.
        EXPECT_EQ(vcl::versQt(t), q);
        EXPECT_EQ(vcl::versQtLignes(t), q);
    }
    // A text that fits the code page carries nothing more.
    EXPECT_FALSE(vcl::depuisQt(QString::fromUtf8("Bravo, 10 µF ± 5 %")).complet());
}

TEST(TexteQt, LignesVersLAffichageEtRetour) {
    struct Cas {
        const char* octets;
        const char* affiche;
    };
    // A run of CRs before an LF is one break with it, and a lone CR is a break too; "\r\n\r\n"
    // stays two, so blank lines survive.
    const Cas cas[] = {{"a\r\nb", "a\nb"},   {"a\r\r\nb", "a\nb"}, {"a\r\r\r\nb", "a\nb"},
                       {"a\nb", "a\nb"},     {"a\rb", "a\nb"},     {"a\r\n\r\nb", "a\n\nb"},
                       {"fin\r\n", "fin\n"}, {"", ""}};
    for (const Cas& c : cas) EXPECT_EQ(vcl::versQtLignes(c.octets), QString::fromLatin1(c.affiche)) << c.octets;
    // LF, U+2029 and U+2028 each become CR LF, while a CR LF already there is not given a second
    // CR.
    EXPECT_EQ(vcl::depuisQtLignes(QString::fromUtf8("a\nb\u2029c\u2028d\r\ne")), "a\r\nb\r\nc\r\nd\r\ne");
}

TEST(TexteQt, FiltreDuDialogue) {
    EXPECT_EQ(vcl::filtreQt("fichier image bitmap|*.bmp"), QStringLiteral("fichier image bitmap (*.bmp)"));
    // Labels and patterns alternate between the bars: each pair becomes "label (patterns)", ';'
    // inside a pattern turns into a space, and ";;" joins the pairs.
    EXPECT_EQ(vcl::filtreQt("Images|*.bmp;*.dib|Tout|*.*"), QStringLiteral("Images (*.bmp *.dib);;Tout (*.*)"));
}
