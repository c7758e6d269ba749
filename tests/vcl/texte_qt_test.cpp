// Text between our Windows-1252 bytes and what Qt shows.
#include <gtest/gtest.h>

#include <QString>

#include "vcl/passerelle.h"

using dov::Texte;

TEST(TexteQt, LesDeuxCentCinquanteSixOctetsFontLAllerRetour) {
    std::string tous;
    // The counter is an int: an unsigned char would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) tous += static_cast<char>(b);
    const QString q = vcl::versQt(Texte(tous));
    // Each byte gives exactly one UTF-16 unit, the zero byte at the start included; neither
    // direction may stop at it.
    ASSERT_EQ(q.size(), 256);
    EXPECT_EQ(vcl::depuisQt(q).octets(), tous);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(q.at(b).unicode(), dov::versUnicode(static_cast<unsigned char>(b))) << b;
}

TEST(TexteQt, CaracteresNommes) {
    struct Cas {
        unsigned char octet;
        char16_t caractere;
    };
    // Each pair is checked both ways: 0x80 becomes U+20AC and comes back as 0x80. The undefined
    // bytes map to the control character of the same number, so no byte is lost.
    const Cas cas[] = {{0x9C, u'œ'}, {0x92, u'’'}, {0x80, u'€'}, {0xE9, u'é'}, {0x8C, u'Œ'}, {0xA0, u'\u00A0'},
                       // the five bytes the code page leaves undefined
                       {0x81, u'\u0081'}, {0x8D, u'\u008D'}, {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x9D, u'\u009D'}};
    for (const Cas& c : cas) {
        const Texte t(std::string(1, static_cast<char>(c.octet)));
        EXPECT_EQ(vcl::versQt(t), QString(QChar(c.caractere))) << int(c.octet);
        EXPECT_EQ(vcl::depuisQt(QString(QChar(c.caractere))), t) << int(c.octet);
    }
}

TEST(TexteQt, UnCaractereHorsDuJeuDevientPointDInterrogation) {
    EXPECT_EQ(vcl::depuisQt(QString::fromUtf8("a\u0141b")), "a?b");         // Ł
    // The emoji is four bytes in UTF-8 and two units in a QString. The replacement goes by
    // character, or there would be two question marks.
    EXPECT_EQ(vcl::depuisQt(QString::fromUtf8("x\xF0\x9F\x98\x80y")), "x?y");  // one emoji, one '?'
}

TEST(TexteQt, LignesVersLAffichageEtRetour) {
    struct Cas {
        const char* octets;
        const char* affiche;
    };
    // Carriage returns followed by a line feed make one line end, however many they are:
    // "a\r\r\r\nb" gives a single break. Either character alone is also one break, and two full
    // pairs keep their empty line.
    const Cas cas[] = {{"a\r\nb", "a\nb"},   {"a\r\r\nb", "a\nb"}, {"a\r\r\r\nb", "a\nb"},
                       {"a\nb", "a\nb"},     {"a\rb", "a\nb"},     {"a\r\n\r\nb", "a\n\nb"},
                       {"fin\r\n", "fin\n"}, {"", ""}};
    for (const Cas& c : cas) EXPECT_EQ(vcl::versQtLignes(c.octets), QString::fromLatin1(c.affiche)) << c.octets;
    // On the way back, Qt's paragraph and line separators become line ends too, and a pair already
    // complete is not doubled.
    EXPECT_EQ(vcl::depuisQtLignes(QString::fromUtf8("a\nb\u2029c\u2028d\r\ne")), "a\r\nb\r\nc\r\nd\r\ne");
}

TEST(TexteQt, FiltreDuDialogue) {
    EXPECT_EQ(vcl::filtreQt("fichier image bitmap|*.bmp"), QStringLiteral("fichier image bitmap (*.bmp)"));
    // The input alternates descriptions and patterns. The semicolon inside a pattern turns into a
    // space, and two semicolons separate the filters for Qt.
    EXPECT_EQ(vcl::filtreQt("Images|*.bmp;*.dib|Tout|*.*"), QStringLiteral("Images (*.bmp *.dib);;Tout (*.*)"));
}
