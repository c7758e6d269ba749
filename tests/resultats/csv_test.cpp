// The CSV form of the results files: quoting, the formula guard, reading a
// record back, the text repairs.
#include <gtest/gtest.h>

#include "resultats/csv.h"

namespace dov::resultats {
namespace {

// Checks the writing of CSV fields and lines against the reading of records, so that what champCsv
// and ligneCsv produce is given back whole by lireEnregistrement. Two tables drive the
// parameterised tests, one of values to write and one of raw texts to read, and plain tests cover
// limits, line ends and text repair. The cases are named by index, since GoogleTest names cannot
// hold the punctuation these values contain.
template <class T>
std::string numero(const ::testing::TestParamInfo<T>& i) {
    return "cas" + std::to_string(i.index);
}

struct Champ {
    const char* valeur;
    const char* ecrit;
};

class ChampsCsv : public ::testing::TestWithParam<Champ> {};

// The field is checked alone, then read back from a line. The guard apostrophe must come off again
// on reading, which is why a value that already starts with one gets a second: "'déjà" is written
// "''déjà".
TEST_P(ChampsCsv, SEcriventCommeLesTableursLesLisentEtSeRelisentEntiers) {
    const Champ& c = GetParam();
    EXPECT_EQ(champCsv(c.valeur), c.ecrit);
    // The second field shows that the reader finds the separator after the value, even when the
    // value holds semicolons or line breaks.
    const std::string ligne = ligneCsv({c.valeur, "fin"});
    const Enregistrement e = lireEnregistrement(ligne, 0, ligne.size());
    EXPECT_FALSE(e.malForme);
    EXPECT_EQ(e.champs, (std::vector<std::string>{c.valeur, "fin"}));
    // The end is the offset just after the line break, where a next record would start.
    EXPECT_EQ(e.fin, ligne.size());
}

// The guard goes on before the quotes: "=a;b" first becomes '=a;b, then is quoted for its
// semicolon, so the apostrophe sits inside the quotes. A leading CR gets the guard, a leading LF
// only the quotes.
INSTANTIATE_TEST_SUITE_P(Csv, ChampsCsv,
                         ::testing::Values(Champ{"", ""}, Champ{"abc", "abc"}, Champ{"Élève", "Élève"},
                                           Champ{"a;b", "\"a;b\""}, Champ{"dit \"oui\"", "\"dit \"\"oui\"\"\""},
                                           Champ{"l1\r\nl2", "\"l1\r\nl2\""}, Champ{"l1\nl2", "\"l1\nl2\""},
                                           Champ{" devant", "\" devant\""}, Champ{"après ", "\"après \""},
                                           Champ{"=SOMME(A1)", "'=SOMME(A1)"}, Champ{"+33", "'+33"}, Champ{"-1", "'-1"},
                                           Champ{"@lien", "'@lien"}, Champ{"\tx", "'\tx"}, Champ{"'déjà", "''déjà"},
                                           Champ{"=a;b", "\"'=a;b\""}, Champ{"pas=formule", "pas=formule"},
                                           // A comma: LibreOffice's French import splits there too.
                                           Champ{"1,5", "\"1,5\""}, Champ{"a, b; c", "\"a, b; c\""},
                                           Champ{"-1,5", "\"'-1,5\""}, Champ{",", "\",\""},
                                           // A lone CR, alone or first.
                                           Champ{"l1\rl2", "\"l1\rl2\""}, Champ{"\r", "\"'\r\""},
                                           Champ{"\rx", "\"'\rx\""}, Champ{"fin\r", "\"fin\r\""},
                                           Champ{"\n", "\"\n\""}, Champ{"\"", "\"\"\"\""},
                                           Champ{"=1+1,\"x\"\r\n", "\"'=1+1,\"\"x\"\"\r\n\""}),
                         numero<Champ>);

TEST(Csv, ALineIsItsFieldsBetweenSemicolonsEndedByCrLf) {
    EXPECT_EQ(ligneCsv({"a", "", "b c"}), "a;;b c\r\n");
    // No fields at all still give a line break.
    EXPECT_EQ(ligneCsv({}), "\r\n");
}

struct Lu {
    const char* texte;
    std::vector<std::string> champs;
    bool malForme;
    std::size_t fin;
};

class Lectures : public ::testing::TestWithParam<Lu> {};

TEST_P(Lectures, OneRecord) {
    const Lu& l = GetParam();
    const std::string t = l.texte;
    const Enregistrement e = lireEnregistrement(t, 0, t.size());
    EXPECT_EQ(e.malForme, l.malForme);
    // For a malformed record, only the flag is checked; the fields and the end in the table are
    // placeholders.
    if (!l.malForme) {
        EXPECT_EQ(e.champs, l.champs);
        EXPECT_EQ(e.fin, l.fin);
    }
}

// A line break inside quotes belongs to the field: the quoted part takes 6 bytes, ";z" 2 and CR LF
// 2, so the record ends at 10. A final semicolon opens one more, empty field.
INSTANTIATE_TEST_SUITE_P(Csv, Lectures,
                         ::testing::Values(Lu{"a;b\r\nc", {"a", "b"}, false, 5}, Lu{"a;b\nc", {"a", "b"}, false, 4},
                                           Lu{"a;b\rc", {"a", "b"}, false, 4}, Lu{"a;b", {"a", "b"}, false, 3},
                                           Lu{"a;", {"a", ""}, false, 2},
                                           Lu{"\"x\r\ny\";z\r\n", {"x\r\ny", "z"}, false, 10},
                                           // A quote inside a field that does not begin with one is a character.
                                           Lu{"a\"b;c", {"a\"b", "c"}, false, 5},
                                           // A quote left open, something after a closing quote.
                                           Lu{"\"abc;d\r\n", {}, true, 0}, Lu{"\"ab\"c;d", {}, true, 0},
                                           Lu{"\"ab\" ;d", {}, true, 0}),
                         numero<Lu>);

TEST(Csv, ARecordIsNeverReadPastItsLimit) {
    const std::string t = "\"ab\r\ncd\";e\r\n";
    // Five bytes stop just after the line break inside the quotes, so the field is still open. A
    // missing line break is accepted only where the text itself ends, as with "a;b" above.
    EXPECT_TRUE(lireEnregistrement(t, 0, 5).malForme);
    EXPECT_FALSE(lireEnregistrement(t, 0, t.size()).malForme);
    // An unquoted field cut by the limit is no record either.
    EXPECT_TRUE(lireEnregistrement("abcdef", 0, 3).malForme);
}

TEST(Csv, ALineEndsAfterItsLineBreak) {
    const std::string t = "ab\r\ncd\nef\rgh";
    // CR LF counts as one break, so the first line ends at 4 and not at 3. The last line has no
    // break and ends with the text.
    EXPECT_EQ(finDeLigne(t, 0), 4u);
    EXPECT_EQ(finDeLigne(t, 4), 7u);
    EXPECT_EQ(finDeLigne(t, 7), 10u);
    EXPECT_EQ(finDeLigne(t, 10), t.size());
}

TEST(Csv, BytesThatAreNotUtf8AreTakenAsTheWindowsCodePage) {
    EXPECT_EQ(enUtf8Valide("élève"), "élève");
    EXPECT_EQ(enUtf8Valide("\xE9l\xE8ve \x80"), "élève €");
    // Overlong forms, surrogates, a sequence cut short.
    EXPECT_EQ(enUtf8Valide("\xC0\x80"), "À€");
    // Each byte is converted by itself: 0xED is í, 0xA0 a no-break space and 0x80 the euro sign.
    EXPECT_EQ(enUtf8Valide("\xED\xA0\x80"), "í\u00A0€");
    EXPECT_EQ(enUtf8Valide("a\xE2\x82"), "aâ‚");
    // A valid four-byte sequence passes unchanged.
    EXPECT_EQ(enUtf8Valide("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

TEST(Csv, AccentsComeOffLatinLettersOnly) {
    // Ligatures and ß become two letters, so the result can have more letters than the input.
    EXPECT_EQ(sansAccents("Élève Chloé Œuvre ça Ærø ß"), "Eleve Chloe OEuvre ca AEro ss");
    // × and ÷ lie among the accented letters in Latin-1 but are not letters, so they stay.
    EXPECT_EQ(sansAccents("× ÷ € ☃"), "× ÷ € ☃");
}

}  // namespace
}  // namespace dov::resultats
