// A questionnaire's files read into plain values and written from them, the
// loaded list left alone: the same bytes and the same entries as the loader
// and the save of the list.
#include "questionnaire/fichiers.h"

#include "outils_questionnaire.h"

namespace dov::essais {
namespace {

using Fiches = EtatNeuf;

// Entries of every answer count, a line break, an empty help text, and a
// damaged count of answers (1: two answer fields all the same).
void remplirListe() {
    ajouterQuestion(10, "A\r\nB", "V.bmp", " ", {"1", "2"});
    ajouterQuestion(10101, "Trois", "plan.bmp", "", {"x", "y", "z", "t", "u"});
    ajouterQuestion(0, "Zéro"_t, "V.bmp", "aide", {"a", "b", "c"});
    premiereQuestion.suivante->suivante->nbReponses = 1;
}

TEST_F(Fiches, ReadTheEntriesTheLoaderReadsAndLeaveTheListAlone) {
    DossierTemporaire d;
    remplirListe();
    EcritureGroupee g;
    g.ajouter("dovNB5", octetsCompte(nbQuestions));
    g.ajouter("dovQ5", octetsQuestions());
    ASSERT_TRUE(g.valider().empty());
    viderListe();
    ajouterSimple("en mémoire");

    const std::vector<FicheQuestion> fiches = lireFiches("dovNB5", "dovQ5");
    EXPECT_EQ(textesDeLaListe(), std::vector<std::string>{"en mémoire"});
    ASSERT_EQ(fiches.size(), 3u);
    chargerQuestionnaire("dovNB5", "dovQ5");
    const Questions* q = &premiereQuestion;
    for (const FicheQuestion& f : fiches) {
        EXPECT_EQ(f.question, q->question);
        EXPECT_EQ(f.nbReponses, q->nbReponses);
        EXPECT_EQ(f.codeJuste, q->codeJuste);
        EXPECT_EQ(f.image, q->image);
        EXPECT_EQ(f.aide, q->aide);
        ASSERT_EQ(static_cast<int>(f.reponses.size()), longueurChaine(q->reponses));
        for (std::size_t i = 0; i < f.reponses.size(); ++i)
            EXPECT_EQ(f.reponses[i], reponse(*q, static_cast<int>(i) + 1)->texte);
        q = q->suivante;
    }
    EXPECT_EQ(fiches[2].reponses.size(), 2u);
    // Written from the values, the entries are the bytes a save of the list writes.
    EXPECT_EQ(enHexa(octetsQuestions(fiches)), enHexa(octetsQuestions()));
}

TEST_F(Fiches, MissingOrShortFilesGiveTheEntriesThatAreThere) {
    DossierTemporaire d;
    EXPECT_TRUE(lireFiches("dovNB9", "dovQ9").empty());
    ajouterSimple("seule", 2, 1);
    ecrireOctets("dovNB3", octets({'4', 0}));
    ecrireOctets("dovQ3", octetsQuestions());
    viderListe();
    const std::vector<FicheQuestion> fiches = lireFiches("dovNB3", "dovQ3");
    ASSERT_EQ(fiches.size(), 1u);
    EXPECT_EQ(fiches[0].question, "seule");
    EXPECT_EQ(fiches[0].reponses, (std::vector<Texte>{"R1", "R2"}));
}

TEST_F(Fiches, AnEntryWithFewerTextsThanItsCountWritesEmptyFields) {
    FicheQuestion f{3, 1, "q", "V.bmp", " ", {"a"}};
    EXPECT_EQ(enHexa(octetsQuestions({f})),
              enHexa(std::string("q\0" "3\0" "1\0" "V.bmp\0" " \0" "a\0\0\0", 18)));
}

}  // namespace
}  // namespace dov::essais
