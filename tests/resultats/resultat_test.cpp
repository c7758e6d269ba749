// A test's line in a results file, and whole files read and written.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "resultats/csv.h"
#include "resultats/resultat.h"
#include "support/support.h"

namespace dov::resultats {
namespace {

using essais::donnee;
using essais::lireOctets;

// A finished test with no questionnaire setting, valid as it stands; the tests below copy it and
// change a field or two. The numbers in manquees lie within 1 to nbQuestions, ascend, and pair by
// position with textesManques: 2 goes with the wire, 5 with the pictogram. The fields for the
// settings stay at their defaults, so its line stops after twelve columns.
Resultat exemple() {
    return {.dateHeure = "2024-05-06T14:03:22",
            .compte = "jdupont",
            .poste = "salle-b12",
            .eleve = "",
            .questionnaire = "Sécurité électrique",
            .nbQuestions = 5,
            .justes = 3,
            .erreurs = 4,
            .termine = true,
            .duree = 187,
            .manquees = {2, 5},
            .textesManques = {"Que faire avant de toucher un fil ?", "Le pictogramme jaune"}};
}

TEST(Resultat, TheHeaderAndALineAreTheseBytes) {
    // The byte-order mark sits in a literal of its own because a hex escape takes every hex digit
    // that follows: joined to "Date", \xBF would swallow the D and the a.
    EXPECT_EQ(octetsEntete(),
              "\xEF\xBB\xBF"
              "Date et heure;Compte;Poste;Élève;Questionnaire;Nombre de questions;Nombre de réponses justes;"
              "Nombre d'erreurs;Fin;Durée (s);Questions manquées (numéros);Questions manquées (débuts des textes);"
              "Questions posées (numéros);Ordre des réponses (question : réponses écrites);"
              "Bonne réponse montrée (numéros);Test des questions manquées\r\n");
    // A test with no setting: the twelve columns alone, as always.
    EXPECT_EQ(ligneResultat(exemple()),
              "2024-05-06T14:03:22;jdupont;salle-b12;;Sécurité électrique;5;3;4;terminé;187;2 5;"
              "\"Que faire avant de toucher un fil ?\nLe pictogramme jaune\"\r\n");
    // Both lists are emptied together, since texts without their numbers make no valid record. The
    // two empty columns keep their separators, hence the ";;" after 187: the first twelve columns
    // are written even when empty.
    Resultat laisse = exemple();
    laisse.termine = false;
    laisse.manquees.clear();
    laisse.textesManques.clear();
    laisse.eleve = "Chloé";
    EXPECT_EQ(ligneResultat(laisse),
              "2024-05-06T14:03:22;jdupont;salle-b12;Chloé;Sécurité électrique;5;3;4;abandonné;187;;\r\n");
    EXPECT_EQ(octetsResultats({exemple(), laisse}), octetsEntete() + ligneResultat(exemple()) + ligneResultat(laisse));
}

// What the questionnaire's settings made of a test, one column at a time:
// the line ends at its last column that holds something.
struct ColonneReglee {
    // Becomes the name of the case through the generator below, so it must stay unique within the
    // suite once its blanks are turned into underscores.
    const char* quoi;
    // Runs after the draw has been set on the record, so it can add to the draw or clear it.
    std::function<void(Resultat&)> regler;
    const char* finDeLigne;  // after "…;187;12 31;\"…jaune\";"
    // The numbers expected in the missed questions' column; only a case that changes manquees
    // needs to give its own.
    const char* manquees = "12 31";
};

class ColonnesDesReglages : public ::testing::TestWithParam<ColonneReglee> {};

// Not valid as returned: with posees empty the missed numbers must lie within 1 to 5, so each
// caller fills in a draw that holds 12 and 31, or changes manquees.
Resultat tire() {
    // Five questions drawn out of forty: 2 and 5 no longer fit, 12 and 31 do.
    Resultat r = exemple();
    r.manquees = {12, 31};
    return r;
}

TEST_P(ColonnesDesReglages, UneLigneAvecChacuneEstCesOctetsEtSeRelit) {
    Resultat r = tire();
    r.posees = {31, 7, 12, 40, 3};
    GetParam().regler(r);
    // Stops here if a case builds an unsound record, so that a failure further down points at the
    // writer or the reader and not at the table.
    ASSERT_EQ(verifierResultat(r), "");
    const std::string attendue = std::string("2024-05-06T14:03:22;jdupont;salle-b12;;Sécurité électrique;5;3;4;terminé;187;") +
                                 GetParam().manquees +
                                 ";\"Que faire avant de toucher un fil ?\nLe pictogramme jaune\";" + GetParam().finDeLigne +
                                 "\r\n";
    EXPECT_EQ(ligneResultat(r), attendue);
    // Reads the text spelled out by hand, not the writer's output, so the reader is held to the
    // same bytes on its own.
    const Lecture l = lireResultats(octetsEntete() + attendue);
    EXPECT_EQ(l.lignesIllisibles, 0);
    ASSERT_EQ(l.resultats.size(), 1u);
    EXPECT_EQ(l.resultats[0], r);
}

// A column left empty before a filled one keeps its separator, as position alone tells columns
// apart: "31 7 12 40 3;;12 31" has no order but a shown answer, and ";;;oui" skips two columns.
// Several orders are parted by line breaks, which puts the cell in quotes; the single "4 : 2 1"
// needs none.
INSTANTIATE_TEST_SUITE_P(
    Resultat, ColonnesDesReglages,
    ::testing::Values(
        ColonneReglee{"tirage", [](Resultat&) {}, "31 7 12 40 3"},
        ColonneReglee{"reponses melangees",
                      [](Resultat& r) {
                          // Only three of the five drawn questions have an order, which is
                          // allowed. Each order is a permutation of 1 to n, here with n of 3, 4
                          // and 5; the table of refusals below shows six turned down.
                          r.ordres = {{31, {3, 1, 2}}, {7, {1, 2, 3, 4}}, {12, {5, 4, 1, 3, 2}}};
                      },
                      "31 7 12 40 3;\"31 : 3 1 2\n7 : 1 2 3 4\n12 : 5 4 1 3 2\""},
        ColonneReglee{"reponse montree", [](Resultat& r) { r.montrees = {12, 31}; }, "31 7 12 40 3;;12 31"},
        ColonneReglee{"test des manquees", [](Resultat& r) { r.desManquees = true; }, "31 7 12 40 3;;;oui"},
        ColonneReglee{"melange sans tirage",
                      [](Resultat& r) {
                          // Without a draw, question numbers count within the questionnaire's
                          // five, so the missed ones go back to 2 and 5 and the order belongs to
                          // question 4.
                          r.posees.clear();
                          r.manquees = {2, 5};
                          r.ordres = {{4, {2, 1}}};
                      },
                      ";4 : 2 1", "2 5"}),
    [](const ::testing::TestParamInfo<ColonneReglee>& i) {
        // GoogleTest accepts only letters, digits and underscores in a case name: "reponse
        // montree" becomes "reponse_montree". The cast is needed because isalnum is undefined for
        // a negative char.
        std::string n;
        for (char c : std::string(i.param.quoi)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

// A file written before the settings' columns existed: its header is no
// record, its lines read as they are, a line of the settings appended to it
// reads too, and a spreadsheet's empty trailing cells are nothing.
TEST(Resultat, UnFichierDAvantLesColonnesDesReglagesSeLitTelQuel) {
    // Written out in full rather than built with octetsEntete(), whose header now has sixteen
    // columns; this one stops at twelve.
    const std::string ancien =
        "\xEF\xBB\xBF"
        "Date et heure;Compte;Poste;Élève;Questionnaire;Nombre de questions;Nombre de réponses justes;"
        "Nombre d'erreurs;Fin;Durée (s);Questions manquées (numéros);Questions manquées (débuts des textes)\r\n"
        "2024-05-06T14:03:22;jdupont;salle-b12;;Sécurité électrique;5;3;4;terminé;187;2 5;"
        "\"Que faire avant de toucher un fil ?\nLe pictogramme jaune\"\r\n";
    Resultat r = tire();
    r.posees = {31, 7, 12, 40, 3};
    r.desManquees = true;
    // The last line adds four empty cells to the twelve, sixteen fields in all, and must read back
    // equal to exemple(), the same as the first.
    const Lecture l = lireResultats(ancien + ligneResultat(r) +
                                    "2024-05-06T14:03:22;jdupont;salle-b12;;Sécurité électrique;5;3;4;terminé;187;2 5;"
                                    "\"Que faire avant de toucher un fil ?\nLe pictogramme jaune\";;;;\r\n");
    EXPECT_EQ(l.lignesIllisibles, 0);
    EXPECT_EQ(l.resultats, (std::vector<Resultat>{exemple(), r, exemple()}));
}

// Columns of the settings that make no record: the line is counted, the
// lines around it read.
struct RefusReglage {
    const char* quoi;
    int champ;  // 12 to 15, or -n: the line cut to n fields, or n > 16
    // Ignored when champ is negative.
    const char* valeur;
};

class ColonnesDesReglagesRefusees : public ::testing::TestWithParam<RefusReglage> {};

// Starts from a record with all the settings' columns filled and spoils one field, so the refusal
// can come only from that change.
TEST_P(ColonnesDesReglagesRefusees, NeFontPasDeResultat) {
    const RefusReglage& c = GetParam();
    Resultat r = tire();
    r.posees = {31, 7, 12, 40, 3};
    r.ordres = {{31, {3, 1, 2}}};
    r.montrees = {12};
    r.desManquees = true;
    std::vector<std::string> champs = versChamps(r);
    // The last column holds "oui", so no trailing column is dropped and the indexes 12 to 15 used
    // below exist.
    ASSERT_EQ(champs.size(), kNombreColonnes);
    ASSERT_TRUE(depuisChamps(champs));
    // A negative champ sets the number of fields: -17 resizes to 17, which appends an empty field.
    if (c.champ >= 0)
        champs[static_cast<std::size_t>(c.champ)] = c.valeur;
    else
        champs.resize(static_cast<std::size_t>(-c.champ));
    EXPECT_FALSE(depuisChamps(champs)) << c.quoi;
    const std::string refusee = ligneCsv(champs);
    const Lecture l = lireResultats(ligneResultat(r) + refusee + ligneResultat(r));
    // Lines of the file are counted, not records. The two missed texts already put a break inside
    // the record, so most cases count 2; with two orders in column 13 the record spans 3 lines.
    EXPECT_EQ(l.lignesIllisibles, std::count(refusee.begin(), refusee.end(), '\n')) << c.quoi;
    EXPECT_EQ(l.resultats.size(), 2u) << c.quoi;
}

// The draw to spoil is 31 7 12 40 3, with 12 and 31 missed. "31 7 12 31 3" still has five numbers
// but repeats one; "30 7 12 40 3" loses the missed 31; "31 12" names drawn questions but does not
// ascend. The mark is "oui" or nothing, so "non" is refused too.
INSTANTIATE_TEST_SUITE_P(
    Resultat, ColonnesDesReglagesRefusees,
    ::testing::Values(RefusReglage{"dix-sept champs", -17, ""}, RefusReglage{"moins de posees que de questions", 12, "31 7 12 40"},
                      RefusReglage{"une question posee deux fois", 12, "31 7 12 31 3"},
                      RefusReglage{"une manquee pas posee", 12, "30 7 12 40 3"},
                      RefusReglage{"une posee pas un nombre", 12, "31 7 douze 40 3"},
                      RefusReglage{"ordre sans deux points", 13, "31 3 1 2"},
                      RefusReglage{"ordre qui n en est pas un", 13, "31 : 3 1 1"},
                      RefusReglage{"ordre de six reponses", 13, "31 : 1 2 3 4 5 6"},
                      RefusReglage{"ordre vide", 13, "31 :"},
                      RefusReglage{"ordre d une question pas posee", 13, "8 : 2 1"},
                      RefusReglage{"deux ordres pour une question", 13, "31 : 2 1\n31 : 1 2"},
                      RefusReglage{"ligne vide dans les ordres", 13, "31 : 2 1\n"},
                      RefusReglage{"montree pas posee", 14, "8"},
                      RefusReglage{"montrees en desordre", 14, "31 12"},
                      RefusReglage{"marque inconnue", 15, "non"}),
    [](const ::testing::TestParamInfo<RefusReglage>& i) {
        std::string n;
        for (char c : std::string(i.param.quoi)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

TEST(Resultat, FieldsWithSemicolonsQuotesLineBreaksAndAccentsReadBackAsTheyWere) {
    Resultat r = exemple();
    r.eleve = "Émile \"le grand\"; B";
    r.questionnaire = "Titre\r\nsur deux lignes ; « guillemets »";
    // Written with an apostrophe in front, which the reader takes off again. The next field begins
    // with an apostrophe of its own, and that one must survive the round trip.
    r.compte = "=HYPERLIEN(\"x\")";
    r.poste = "'poste'";
    // The empty second text still counts as a text: there must be two of them for the numbers 2
    // and 5.
    r.textesManques = {"-5 °C ; \"froid\"", ""};
    ASSERT_EQ(verifierResultat(r), "");
    const std::string octets = octetsResultats({r, exemple()});
    const Lecture l = lireResultats(octets);
    EXPECT_EQ(l.lignesIllisibles, 0);
    ASSERT_EQ(l.resultats.size(), 2u);
    EXPECT_EQ(l.resultats[0], r);
    EXPECT_EQ(l.resultats[1], exemple());
    // Writing what was read gives the same bytes, so a file can be rewritten without drifting.
    EXPECT_EQ(octetsResultats(l.resultats), octets);
    // What a spreadsheet would run is not a formula in the file.
    EXPECT_NE(octets.find(";\"'=HYPERLIEN(\"\"x\"\")\";"), std::string::npos);
}

TEST(Resultat, AFileEditedByHandIsReadAsFarAsItIsSound) {
    // The same file is copied into the folder of synthese_test.cpp, which also expects its 3
    // unreadable lines and its pupils' names: change it and both tests must follow.
    const Lecture l = lireResultats(lireOctets(donnee("resultats/abime@poste4.csv")));
    EXPECT_EQ(l.lignesIllisibles, 3);
    ASSERT_EQ(l.resultats.size(), 2u);
    EXPECT_EQ(l.resultats[0].eleve, "Émile \"le grand\"; B");
    EXPECT_EQ(l.resultats[0].manquees, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(l.resultats[0].textesManques,
              (std::vector<std::string>{"Combien de côtés a un hexagone ?", "Somme des angles d'un triangle"}));
    // The line after a quote left open is read.
    EXPECT_EQ(l.resultats[1].eleve, "Zoé ; «\u00A0la petite\u00A0»");
    EXPECT_FALSE(l.resultats[1].termine);
}

TEST(Resultat, WhatASpreadsheetMayMakeOfAFileIsStillRead) {
    // Saved again without the byte-order mark, in the Windows code page,
    // with a blank in the time, CR LF between the texts, a blank line.
    const std::string octets =
        "2024-05-06 14:03:22;jdupont;salle-b12;Chlo\xE9;Lecture;3;1;2;termin\xE9;40;1, 3;"
        "\"un\r\ntrois\"\r\n\r\n";
    // There is no header here, and none is needed. The lone \xE9 before a semicolon cannot be
    // UTF-8, so it has to be taken as the code page's é, also in "terminé", which must still be
    // recognised. "1, 3" reads as 1 and 3.
    const Lecture l = lireResultats(octets);
    EXPECT_EQ(l.lignesIllisibles, 0);
    ASSERT_EQ(l.resultats.size(), 1u);
    const Resultat& r = l.resultats[0];
    EXPECT_EQ(r.dateHeure, "2024-05-06T14:03:22");
    EXPECT_EQ(r.eleve, "Chloé");
    EXPECT_TRUE(r.termine);
    EXPECT_EQ(r.manquees, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(r.textesManques, (std::vector<std::string>{"un", "trois"}));
    // A header line anywhere (two files put together) is no result and no
    // fault.
    const Lecture deux = lireResultats(octetsResultats({r}) + octetsResultats({r}));
    EXPECT_EQ(deux.lignesIllisibles, 0);
    EXPECT_EQ(deux.resultats.size(), 2u);
}

struct Refus {
    const char* quoi;
    // The index of the field to replace, from 0 to 11, or -n to cut the line to n fields.
    int champ;
    const char* valeur;
};

class LignesRefusees : public ::testing::TestWithParam<Refus> {};

TEST_P(LignesRefusees, MakeNoRecordAndAreCounted) {
    const Refus& c = GetParam();
    std::vector<std::string> champs = versChamps(exemple());
    // The untouched line must be accepted first, otherwise the refusal below would prove nothing.
    ASSERT_TRUE(depuisChamps(champs));
    if (c.champ >= 0)
        champs[static_cast<std::size_t>(c.champ)] = c.valeur;
    else
        champs.resize(static_cast<std::size_t>(-c.champ));
    EXPECT_FALSE(depuisChamps(champs)) << c.quoi;
    const std::string refusee = ligneCsv(champs);
    // The spoiled line stands between two good ones, so the test also sees whether it takes a
    // neighbour with it. "a\nb\nc" spans 3 lines, "a" only one.
    const Lecture l = lireResultats(ligneResultat(exemple()) + refusee + ligneResultat(exemple()));
    // Every line of the file that holds no record, a record's text on
    // several lines making several.
    EXPECT_EQ(l.lignesIllisibles, std::count(refusee.begin(), refusee.end(), '\n')) << c.quoi;
    EXPECT_EQ(l.resultats.size(), 2u) << c.quoi;
}

// The base has 5 questions with 2 and 5 missed: "2 6" goes past the last question, "5 2" does not
// ascend, and three texts or one do not match two numbers.
INSTANTIATE_TEST_SUITE_P(
    Resultat, LignesRefusees,
    ::testing::Values(Refus{"onze champs", -11, ""}, Refus{"pas de date", 0, ""},
                      Refus{"date à la française", 0, "06/05/2024 14:03"}, Refus{"mois 13", 0, "2024-13-06T14:03:22"},
                      Refus{"compte négatif", 6, "-1"}, Refus{"pas un nombre", 5, "cinq"},
                      Refus{"dix chiffres", 9, "1234567890"}, Refus{"fin inconnue", 8, "fini"},
                      Refus{"numéro hors du questionnaire", 10, "2 6"}, Refus{"numéros en désordre", 10, "5 2"},
                      Refus{"numéro zéro", 10, "0 2"}, Refus{"un texte de trop", 11, "a\nb\nc"},
                      Refus{"un texte de moins", 11, "a"}, Refus{"des textes sans numéros", 10, ""}),
    [](const ::testing::TestParamInfo<Refus>& i) {
        std::string n;
        // Accents go first: in UTF-8 an é is two bytes, each of which would become an underscore.
        for (char c : sansAccents(i.param.quoi)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

TEST(Resultat, AQuoteLeftOpenCostsItsOwnLineOnly) {
    std::string octets = octetsEntete();
    // Each stray quote could be closed by the one opening the next line, pairing bad lines into
    // false records. The reader must instead give up one line at a time and still reach the good
    // line, which has quotes of its own.
    for (int i = 0; i < 1000; ++i) octets += "\"ligne ouverte " + std::to_string(i) + ";\r\n";
    octets += ligneResultat(exemple());
    const Lecture l = lireResultats(octets);
    EXPECT_EQ(l.lignesIllisibles, 1000);
    ASSERT_EQ(l.resultats.size(), 1u);
    // Far more of them: the work stays bounded, every line is counted.
    std::string beaucoup;
    // If each open quote were searched to the end of these 800,000 bytes, the 200,000 searches
    // would pass over some 80 billion bytes.
    for (int i = 0; i < 200000; ++i) beaucoup += "\"x\r\n";
    const Lecture b = lireResultats(beaucoup);
    EXPECT_EQ(b.lignesIllisibles, 200000);
    EXPECT_TRUE(b.resultats.empty());
}

// Runs of spaces, tabs and line breaks become one space, the ends are trimmed, and the text is cut
// to kLongueurExtrait characters, 40 here: "Quelle est la tension entre phase et neu" is exactly
// 40, cut inside a word.
TEST(Resultat, AQuestionIsKnownByTheBeginningOfItsText) {
    EXPECT_EQ(extraitQuestion("Courte"), "Courte");
    EXPECT_EQ(extraitQuestion("  Deux\r\r\nlignes\tet\r\n  plus  "), "Deux lignes et plus");
    const Texte longue = "Quelle est la tension entre phase et neutre dans une installation domestique ?"_t;
    EXPECT_EQ(extraitQuestion(longue), "Quelle est la tension entre phase et neu");
    EXPECT_EQ(Texte::depuisUtf8(extraitQuestion(longue)).size(), kLongueurExtrait);
    // Never ends with a blank, accents stay (in UTF-8).
    EXPECT_EQ(extraitQuestion("123456789012345678901234567890123456789 suite"_t),
              "123456789012345678901234567890123456789");
    // Single bytes of the Windows code page go in, UTF-8 comes out.
    EXPECT_EQ(extraitQuestion("\xC9lectricit\xE9"), "Électricité");
    EXPECT_EQ(extraitQuestion(""), "");
    // Every character of the question as typed, counted as characters, not
    // its stand-ins of the question files.
    EXPECT_EQ(extraitQuestion("R = 10 Ω : que vaut I sous U ≤ 50 V, √2 ≈ 1,41 ?"_t),
              "R = 10 Ω : que vaut I sous U ≤ 50 V, √2");
}

}  // namespace
}  // namespace dov::resultats
