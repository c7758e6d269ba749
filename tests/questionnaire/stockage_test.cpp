// How a loaded questionnaire is held: its file's bytes kept whole and the
// records' texts referring into them. What a program sees of a text is what
// lireTexte would have made of the field; what a save writes is what the
// texts' in-memory forms give; nothing of it depends on where the bytes are.
#include <random>

#include "../../fuzz/invariants.h"
#include "outils_questionnaire.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/melange.h"
#include "questionnaire/octets.h"

namespace dov::essais {
namespace {

using Stockage = EtatNeuf;

// A question file of one entry whose question field holds these bytes.
std::string entreeAvecQuestion(const std::string& question) {
    return question + octets({0}) + "2" + octets({0}) + "1" + octets({0}) + "V.bmp" + octets({0, ' ', 0}) + "a" +
           octets({0}) + "b" + octets({0});
}

void chargerUn(const std::string& questions, const std::string& compte = std::string("1") + '\0') {
    ecrireOctets("dovNB2", compte);
    ecrireOctets("dovQ2", questions);
    chargerQuestionnaire("dovNB2", "dovQ2");
    ASSERT_EQ(verifierListe(), "");
}

struct CasTexte {
    const char* nom;
    std::string surDisque;
    std::string enMemoire;
};

void PrintTo(const CasTexte& c, std::ostream* os) { *os << c.nom; }

class TexteLu : public EtatNeuf, public ::testing::WithParamInterface<CasTexte> {};

// Size, emptiness and equality are those of the Texte the field stands for,
// whether or not that Texte has been made yet; once read, it is kept.
TEST_P(TexteLu, ReadsAsLireTexteStoresIt) {
    DossierTemporaire d;
    const CasTexte& c = GetParam();
    chargerUn(entreeAvecQuestion(c.surDisque));
    const TexteFiche& q = premiereQuestion.question;
    std::string_view surDisque;
    EXPECT_TRUE(q.commeSurDisque(surDisque));
    EXPECT_EQ(q.size(), c.enMemoire.size());
    EXPECT_EQ(q.empty(), c.enMemoire.empty());
    EXPECT_TRUE(q == Texte(c.enMemoire));
    EXPECT_TRUE(q == c.enMemoire.c_str());
    EXPECT_FALSE(q == Texte(c.enMemoire + "x"));
    EXPECT_TRUE(q.commeSurDisque(surDisque)) << "a question asked of a field makes no Texte";
    // A value made for a display is the same Texte, and is not kept.
    EXPECT_EQ(enHexa(q.valeur().octets()), enHexa(c.enMemoire));
    EXPECT_TRUE(q.commeSurDisque(surDisque)) << "valeur() keeps nothing";
    EXPECT_EQ(enHexa(static_cast<const Texte&>(q).octets()), enHexa(c.enMemoire));
    EXPECT_EQ(q.size(), c.enMemoire.size());
    // The save writes the in-memory form with the write translation.
    EXPECT_EQ(enHexa(octetsQuestions()),
              enHexa(fuzz::reference::ecriture(c.enMemoire) + std::string(1, '\0') + "2" + octets({0}) + "1" +
                     octets({0}) + "V.bmp" + octets({0, ' ', 0}) + "a" + octets({0}) + "b" + octets({0})));
}

INSTANTIATE_TEST_SUITE_P(
    Champs, TexteLu,
    ::testing::Values(CasTexte{"saut_du_programme", "A\r\r\nB", "A\r\r\nB"}, CasTexte{"saut_de_tout", "A\r\nB", "A\r\r\nB"},
                      CasTexte{"saut_seul", "A\nB", "A\r\r\nB"}, CasTexte{"cr_seul", "a\rb", "ab"},
                      CasTexte{"que_des_cr", "\r\r", ""}, CasTexte{"vide", "", ""},
                      CasTexte{"saut_au_bout", "fin\r\n", "fin\r\r\n"},
                      CasTexte{"long", std::string(100, 'x') + "\r\n" + std::string(40, 'y'),
                               std::string(100, 'x') + "\r\r\n" + std::string(40, 'y')}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Stockage, ACopyOfALoadedRecordOutlivesTheLoadedBytes) {
    DossierTemporaire d;
    chargerUn(entreeAvecQuestion("premier\r\nfichier"));
    Questions copie = premiereQuestion;
    const Texte reponseCopiee = premiereQuestion.reponses->texte;
    chargerUn(entreeAvecQuestion("second"));
    EXPECT_EQ(premiereQuestion.question, "second");
    EXPECT_EQ(copie.question, "premier\r\r\nfichier");
    EXPECT_EQ(copie.image, "V.bmp");
    EXPECT_EQ(reponseCopiee, "a");
    viderListe();
    EXPECT_EQ(copie.question, "premier\r\r\nfichier");
}

TEST_F(Stockage, AnAssignedTextIsHeldWholeAndAReferenceFollowsIt) {
    DossierTemporaire d;
    chargerUn(entreeAvecQuestion("lu"));
    const Texte& vu = premiereQuestion.question;
    EXPECT_EQ(vu, "lu");
    premiereQuestion.question = Texte("changé\r\n");
    EXPECT_EQ(vu, "changé\r\n");
    EXPECT_EQ(premiereQuestion.question, "changé\r\n");
    std::string_view surDisque;
    EXPECT_FALSE(premiereQuestion.question.commeSurDisque(surDisque));
    // Two line-break forms of the file read alike.
    chargerUn(entreeAvecQuestion("a\r\nb") + entreeAvecQuestion("a\r\r\nb"), std::string("2") + '\0');
    EXPECT_TRUE(premiereQuestion.question == premiereQuestion.suivante->question);
    EXPECT_FALSE(premiereQuestion.question == premiereQuestion.suivante->image);
}

TEST_F(Stockage, ALoadAfterAShuffleGivesTheFileOrder) {
    DossierTemporaire d;
    std::string fichier;
    const int n = 300;
    for (int i = 1; i <= n; ++i) fichier += entreeAvecQuestion("Q" + std::to_string(i));
    std::vector<std::string> ordre;
    for (int i = 1; i <= n; ++i) ordre.push_back("Q" + std::to_string(i));
    for (int tour = 0; tour < 3; ++tour) {
        chargerUn(fichier, std::to_string(n) + '\0');
        ASSERT_EQ(textesDeLaListe(), ordre);
        melangerQuestions();
        ASSERT_EQ(verifierListe(), "");
        ASSERT_NE(textesDeLaListe(), ordre);
    }
}

TEST_F(Stockage, RecordsGivenBackAreTakenAgainAndEveryOneIsReleased) {
    for (int i = 0; i < 3000; ++i) ajouterSimple("Q" + std::to_string(i), 2 + i % 4);
    for (int i = 0; i < 1000; ++i) retirerQuestion(&premiereQuestion);
    for (int i = 0; i < 1000; ++i) ajouterSimple("R" + std::to_string(i), 5);
    ASSERT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 3000);
    EXPECT_EQ(textesDeLaListe().front(), "Q0");
    EXPECT_EQ(textesDeLaListe().back(), "R999");
    // Made and never linked: the list releases it as well (the sanitizer
    // build finds a text left behind).
    Questions* seule = new Questions;
    seule->question = Texte(std::string(100, 'z'));
    seule->reponses = creerChaine({Texte("x"), Texte("y")});
    viderListe();
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 0);
}

// Saves from the loaded bytes, from changed records and from records moved
// by a shuffle all give the reference's bytes for the records as they stand.
TEST_F(Stockage, EverySaveGivesTheBytesOfTheRecordsAsTheyStand) {
    DossierTemporaire d;
    std::mt19937 alea(5);
    std::string fichier;
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        std::string q = "Question " + std::to_string(i);
        for (int k = 0; k < 1 + static_cast<int>(alea() % 80); ++k) q += (alea() % 7 == 0) ? "\r\r\n" : "mot ";
        fichier += entreeAvecQuestion(q);
    }
    chargerUn(fichier, std::to_string(n) + '\0');
    const std::string tel = octetsQuestions();
    EXPECT_EQ(tel, fuzz::reference::enregistrer(fuzz::reference::charger(true, std::to_string(n) + '\0', fichier)));
    // One record changed in the middle, one answer of another.
    reponse(*premiereQuestion.suivante->suivante, 2)->texte = Texte("autre\r\nréponse"_t);
    Questions* milieu = &premiereQuestion;
    for (int i = 0; i < n / 2; ++i) milieu = milieu->suivante;
    milieu->question = Texte("nouvelle");
    milieu->codeJuste = 11;
    auto attendu = [] {
        std::vector<fuzz::Fiche> f;
        for (const Questions* q = &premiereQuestion; q != derniere; q = q->suivante) {
            fuzz::Fiche x{q->nbReponses, q->codeJuste, q->question.octets(), q->image.octets(), q->aide.octets(), {}};
            for (const Reponses* r = q->reponses; r; r = r->suivante) x.reponses.push_back(r->texte.octets());
            f.push_back(x);
        }
        return fuzz::reference::enregistrer(f);
    };
    // The reference reads every text: the save is taken first.
    const std::string change = octetsQuestions();
    EXPECT_NE(change, tel);
    EXPECT_EQ(change, attendu());
    EXPECT_EQ(octetsQuestions(), change);

    chargerUn(fichier, std::to_string(n) + '\0');
    melangerQuestions();
    const std::string melange = octetsQuestions();
    for (std::size_t bloc : {std::size_t{1}, std::size_t{100}, std::size_t{4096}, std::size_t{1} << 20}) {
        std::string tampon, morceaux;
        std::size_t plusGrand = 0;
        ecrireQuestions(tampon, [&](std::string_view o) {
            morceaux += o;
            plusGrand = std::max(plusGrand, o.size());
        }, bloc);
        EXPECT_EQ(morceaux, melange) << bloc;
        // A block is emptied once it holds `bloc` bytes: at most one entry
        // or one piece of the loaded bytes more.
        EXPECT_LT(plusGrand, bloc + 2000) << bloc;
    }
    EXPECT_EQ(melange, attendu());
}

// Entries whose fields and numbers cross the pieces that the reader looks
// at ahead, and files that end anywhere: the loader, the values read for the
// exchange and the rebuild all agree with the reference.
TEST_F(Stockage, LongFieldsAndOddNumbersAcrossPieces) {
    DossierTemporaire d;
    const std::string nul(1, '\0');
    const std::string fichiers[] = {
        std::string(4090, 'q') + nul + "2" + nul + "1" + nul + "i" + nul + "h" + nul + "a" + nul + "b" + nul,
        "q" + nul + std::string(5000, ' ') + "3" + nul + "-12" + nul + "i" + nul + "h" + nul + "a" + nul + "b" + nul +
            "c" + nul,
        "q" + nul + "\r\n 5\r" + nul + "1\r0" + nul + "i" + nul + "h" + nul + "1" + nul + "2" + nul + "3" + nul + "4" +
            nul + "5" + nul,
        "q" + nul + "4x" + nul + "2" + nul + "i" + nul + "h" + nul + "a" + nul + "b" + nul + "c" + nul + "d" + nul,
        "q" + nul + "2" + nul + "1" + nul + "image\x1A" + "ce qui suit ne se lit pas" + nul,
        std::string(63, 'a') + nul + "2" + nul + "1" + nul + std::string(64 - 6, 'b') + nul + "h" + nul + "\r\r" + nul +
            std::string(200, '\r') + nul + "\r\r\r",
        std::string(3000, '\0') + "2" + nul,
        "q" + nul + "99999999999" + nul + "-99999999999" + nul + "i" + nul + "h" + nul + "a" + nul,
    };
    for (const std::string& f : fichiers) {
        for (const char* compte : {"1", "2", "3", "2000"}) {
            const std::string c = std::string(compte) + '\0';
            std::string entree = fuzz::assembler(c, f);
            EXPECT_EQ(fuzz::verifierChargeur(entree), "") << enHexa(f.substr(0, 40)) << " / " << compte;
        }
    }
}

TEST_F(Stockage, RandomFilesKeepEveryInvariant) {
    DossierTemporaire d;
    std::mt19937 alea(11);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\0', '\0', '1', '2', '5', ' ', '-', '\x1A', '\xE9'};
    for (int i = 0; i < 120; ++i) {
        const std::size_t n = alea() % (i % 10 == 0 ? 9000 : 300);
        std::string f;
        for (std::size_t k = 0; k < n; ++k) f += alphabet[alea() % (sizeof alphabet - (i % 3 == 0 ? 0 : 1))];
        const std::string compte = std::to_string(alea() % 40) + '\0';
        ASSERT_EQ(fuzz::verifierChargeur(fuzz::assembler(compte, f)), "") << "fichier " << i;
    }
}

// Each form of the byte work (the portable code, SSSE3, AVX2, as far as the
// processor has them), against the references.
TEST(Octets, EveryLengthAndAlignmentMatchesTheReference) {
    for (int niveau : {0, 1, 2}) {
        octets::essai::niveauInstructions = niveau;
        std::mt19937 alea(3);
        const char alphabet[] = {'a', '\r', '\n', '\0', '\x1A', 'z'};
        for (std::size_t n = 0; n < 300; ++n) {
            std::string o;
            for (std::size_t k = 0; k < n; ++k) o += alphabet[alea() % (n % 5 == 0 ? 6 : 4)];
            for (std::size_t debut = 0; debut < std::min<std::size_t>(n, 17); debut += 5)
                ASSERT_EQ(fuzz::verifierOctets(std::string_view(o).substr(debut)), "") << n << " " << debut << " niveau " << niveau;
        }
        // Texts as this program writes them: words, CR CR LF, fields.
        for (int i = 0; i < 200; ++i) {
            std::string o;
            while (o.size() < 40 + static_cast<std::size_t>(i) * 7) {
                const unsigned c = alea() % 12;
                o += c == 0 ? std::string("\r\r\n") : c == 1 ? std::string("\r\n") : c == 2 ? std::string(1, '\0') : std::string("mot ");
            }
            ASSERT_EQ(fuzz::verifierOctets(o), "") << i << " niveau " << niveau;
        }
    }
    octets::essai::niveauInstructions = 2;
}

TEST(LectureSurDisque, ABufferGivenBackIsReusedWhateverItsSize) {
    DossierTemporaire d;
    const std::string contenu = "ab\r\ncd" + std::string(3000, 'e') + "\x1A" + "fin";
    ecrireOctets("f", contenu);
    for (std::size_t taille : {std::size_t{0}, std::size_t{10}, std::size_t{100000}}) {
        std::string tampon(taille, 'z');
        const char* const avant = tampon.data();
        std::string_view lus;
        ASSERT_TRUE(lireSurDisque("f", kFichierMax, tampon, lus));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lus.data()) % 64, 0u);
        EXPECT_EQ(lus, contenu);
        // Large enough already: the same memory, not made again.
        if (taille >= contenu.size() + 64 + 1) {
            EXPECT_EQ(tampon.data(), avant);
        }
        FluxLecture f("f", std::move(tampon));
        EXPECT_EQ(f.contenu(), traduireLecture(contenu));
    }
    std::string tampon;
    std::string_view lus = "x";
    Texte erreur = "x";
    EXPECT_FALSE(lireSurDisque("absent", kFichierMax, tampon, lus, &erreur));
    EXPECT_TRUE(lus.empty());
    EXPECT_TRUE(erreur.empty()) << "a missing file is no error";
}

}  // namespace
}  // namespace dov::essais
