// A test's line in a results file, and whole files read and written.
#include <gtest/gtest.h>

#include <cctype>

#include "resultats/csv.h"
#include "resultats/resultat.h"
#include "support/support.h"

namespace dov::resultats {
namespace {

using essais::donnee;
using essais::lireOctets;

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
    EXPECT_EQ(octetsEntete(),
              "\xEF\xBB\xBF"
              "Date et heure;Compte;Poste;Élève;Questionnaire;Nombre de questions;Nombre de réponses justes;"
              "Nombre d'erreurs;Fin;Durée (s);Questions manquées (numéros);Questions manquées (débuts des textes)\r\n");
    EXPECT_EQ(ligneResultat(exemple()),
              "2024-05-06T14:03:22;jdupont;salle-b12;;Sécurité électrique;5;3;4;terminé;187;2 5;"
              "\"Que faire avant de toucher un fil ?\nLe pictogramme jaune\"\r\n");
    Resultat laisse = exemple();
    laisse.termine = false;
    laisse.manquees.clear();
    laisse.textesManques.clear();
    laisse.eleve = "Chloé";
    EXPECT_EQ(ligneResultat(laisse),
              "2024-05-06T14:03:22;jdupont;salle-b12;Chloé;Sécurité électrique;5;3;4;abandonné;187;;\r\n");
    EXPECT_EQ(octetsResultats({exemple(), laisse}), octetsEntete() + ligneResultat(exemple()) + ligneResultat(laisse));
}

TEST(Resultat, FieldsWithSemicolonsQuotesLineBreaksAndAccentsReadBackAsTheyWere) {
    Resultat r = exemple();
    r.eleve = "Émile \"le grand\"; B";
    r.questionnaire = "Titre\r\nsur deux lignes ; « guillemets »";
    r.compte = "=HYPERLIEN(\"x\")";
    r.poste = "'poste'";
    r.textesManques = {"-5 °C ; \"froid\"", ""};
    ASSERT_EQ(verifierResultat(r), "");
    const std::string octets = octetsResultats({r, exemple()});
    const Lecture l = lireResultats(octets);
    EXPECT_EQ(l.lignesIllisibles, 0);
    ASSERT_EQ(l.resultats.size(), 2u);
    EXPECT_EQ(l.resultats[0], r);
    EXPECT_EQ(l.resultats[1], exemple());
    EXPECT_EQ(octetsResultats(l.resultats), octets);
    // What a spreadsheet would run is not a formula in the file.
    EXPECT_NE(octets.find(";\"'=HYPERLIEN(\"\"x\"\")\";"), std::string::npos);
}

TEST(Resultat, AFileEditedByHandIsReadAsFarAsItIsSound) {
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
    int champ;
    const char* valeur;
};

class LignesRefusees : public ::testing::TestWithParam<Refus> {};

TEST_P(LignesRefusees, MakeNoRecordAndAreCounted) {
    const Refus& c = GetParam();
    std::vector<std::string> champs = versChamps(exemple());
    ASSERT_TRUE(depuisChamps(champs));
    if (c.champ >= 0)
        champs[static_cast<std::size_t>(c.champ)] = c.valeur;
    else
        champs.resize(static_cast<std::size_t>(-c.champ));
    EXPECT_FALSE(depuisChamps(champs)) << c.quoi;
    const std::string refusee = ligneCsv(champs);
    const Lecture l = lireResultats(ligneResultat(exemple()) + refusee + ligneResultat(exemple()));
    // Every line of the file that holds no record, a record's text on
    // several lines making several.
    EXPECT_EQ(l.lignesIllisibles, std::count(refusee.begin(), refusee.end(), '\n')) << c.quoi;
    EXPECT_EQ(l.resultats.size(), 2u) << c.quoi;
}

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
        for (char c : sansAccents(i.param.quoi)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

TEST(Resultat, AQuoteLeftOpenCostsItsOwnLineOnly) {
    std::string octets = octetsEntete();
    for (int i = 0; i < 1000; ++i) octets += "\"ligne ouverte " + std::to_string(i) + ";\r\n";
    octets += ligneResultat(exemple());
    const Lecture l = lireResultats(octets);
    EXPECT_EQ(l.lignesIllisibles, 1000);
    ASSERT_EQ(l.resultats.size(), 1u);
    // Far more of them: the work stays bounded, every line is counted.
    std::string beaucoup;
    for (int i = 0; i < 200000; ++i) beaucoup += "\"x\r\n";
    const Lecture b = lireResultats(beaucoup);
    EXPECT_EQ(b.lignesIllisibles, 200000);
    EXPECT_TRUE(b.resultats.empty());
}

TEST(Resultat, AQuestionIsKnownByTheBeginningOfItsText) {
    EXPECT_EQ(extraitQuestion("Courte"), "Courte");
    EXPECT_EQ(extraitQuestion("  Deux\r\r\nlignes\tet\r\n  plus  "), "Deux lignes et plus");
    const Texte longue = "Quelle est la tension entre phase et neutre dans une installation domestique ?"_t;
    EXPECT_EQ(extraitQuestion(longue), "Quelle est la tension entre phase et neu");
    EXPECT_EQ(Texte::depuisUtf8(extraitQuestion(longue)).size(), kLongueurExtrait);
    // Never ends with a blank, accents stay (in UTF-8).
    EXPECT_EQ(extraitQuestion("123456789012345678901234567890123456789 suite"_t),
              "123456789012345678901234567890123456789");
    EXPECT_EQ(extraitQuestion("\xC9lectricit\xE9"), "Électricité");
    EXPECT_EQ(extraitQuestion(""), "");
    // Every character of the question as typed, counted as characters, not
    // its stand-ins of the question files.
    EXPECT_EQ(extraitQuestion("R = 10 Ω : que vaut I sous U ≤ 50 V, √2 ≈ 1,41 ?"_t),
              "R = 10 Ω : que vaut I sous U ≤ 50 V, √2");
}

}  // namespace
}  // namespace dov::resultats
