// A working directory full of garbage: random bytes, empty files, folders
// where files are expected, a count of 2147483647, a 10 MB field, titles of
// every byte value, pictures that are not pictures. The program starts,
// lists what it can, and every command (each menu entry, each button, each
// tick box, the double clicks, the editor's buttons) either works or tells
// the user; nothing crashes or hangs, and the question list keeps its
// invariants after every command. At the end the program starts again on
// whatever the commands wrote.
#include <filesystem>
#include <functional>
#include <random>

#include "fenetres/programme.h"
#include "questionnaire/questions.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

std::string alea(std::mt19937& g, std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(g() & 0xFF);
    return s;
}

std::string nul(std::initializer_list<std::string> champs) {
    std::string s;
    for (const std::string& c : champs) s += c + '\0';
    return s;
}

// Every byte value 1 to 255 in titles: one title holds them all, the others
// one each (0x1A ends the file's readable content where it stands).
std::string titresDeTousLesOctets() {
    std::string tous;
    for (int b = 1; b < 256; ++b)
        if (b != 0x1A) tous += static_cast<char>(b);
    std::string item = nul({"Tout", tous});
    for (int b = 1; b < 256; ++b)
        if (b != 0x1A) item += std::string(1, static_cast<char>(b)) + '\0';
    return item + '\x1A' + "après la fin";
}

// Entry k's files in the k-th shape of garbage.
void ecrireEntree(std::mt19937& g, int k) {
    const std::string nb = "dovNB" + std::to_string(k), q = "dovQ" + std::to_string(k);
    switch (k % 9) {
        case 0: ecrireOctets(nb, alea(g, 40)); ecrireOctets(q, alea(g, 3000)); break;
        case 1: ecrireOctets(nb, ""); ecrireOctets(q, ""); break;
        case 2: fs::create_directory(nb); fs::create_directory(q); break;
        case 3:
            ecrireOctets(nb, nul({"2147483647"}));
            ecrireOctets(q, octetsQuestion(questionSimple("seule", 3, 100)) + alea(g, 500));
            break;
        case 4: {
            // A 10 MB question, help text and answer.
            const std::string grand(10 << 20, 'x');
            ecrireOctets(nb, nul({"1"}));
            ecrireOctets(q, nul({grand, "5", "11111", "V.bmp", grand, grand, "b", "c", "d", "e"}));
            break;
        }
        case 5:
            // Pictures that are not pictures: random bytes, a folder, no file.
            ecrireOctets("faux.bmp", alea(g, 800));
            fs::create_directory("dossier.bmp");
            ecrireOctets(nb, nul({"4"}));
            ecrireOctets(q, octetsQuestion(questionSimple("a", 2, 1, "faux.bmp")) +
                                octetsQuestion(questionSimple("b", 5, 10101, "dossier.bmp")) +
                                octetsQuestion(questionSimple("c", 4, 1000, "absent.bmp")) +
                                octetsQuestion(questionSimple("d", 3, -7, std::string(300, 'p') + ".bmp")));
            break;
        case 6:
            // Counts and keys of every sign and size, fields cut short.
            ecrireOctets(nb, nul({"-5"}));
            ecrireOctets(q, nul({"q", "-2147483648", "99999999999", "", "", "r"}) + "sans fin");
            ecrireOctets(nb, nul({"3"}));
            break;
        case 7: ecrireOctets(nb, alea(g, 3)); fs::create_directory(q); break;
        case 8: ecrireOctets(q, alea(g, 2000)); break;  // no count file
    }
}

struct Fouillis {
    const char* nom;
    std::function<void(std::mt19937&)> remplir;
    // What the boxes must have told of it, each naming its file.
    std::vector<std::string> dits = {};
};

const Fouillis kFouillis[] = {
    {"catalogue_plein_de_dechets",
     [](std::mt19937& g) {
         ecrireOctets("NbItem", nul({"2147483647"}));
         ecrireOctets("Item", titresDeTousLesOctets());
         ecrireOctets("dovNB1", alea(g, 10));
         ecrireOctets("dovQ1", alea(g, 5000));
         for (int k = 2; k <= 49; ++k) ecrireEntree(g, k);
     },
     {"Le fichier dovNB2 est un dossier", "Le fichier dovQ7 est un dossier", "dossier.bmp"}},
    {"titre_de_10_mo",
     [](std::mt19937& g) {
         ecrireOctets("NbItem", nul({"4"}));
         ecrireOctets("Item", nul({"Tout", std::string(10 << 20, 'T'), "", alea(g, 200)}));
         for (int k = 2; k <= 4; ++k) ecrireEntree(g, k + 2);
     }},
    {"nbitem_dossier",
     [](std::mt19937& g) {
         fs::create_directory("NbItem");
         ecrireOctets("Item", alea(g, 500));
         fs::create_directory("dovQ1");
         ecrireEntree(g, 2);
     },
     {"Le fichier NbItem est un dossier"}},
    {"item_dossier_et_octets_au_hasard",
     [](std::mt19937& g) {
         ecrireOctets("NbItem", alea(g, 7));
         fs::create_directory("Item");
         for (int k = 2; k <= 10; ++k) ecrireEntree(g, k);
     },
     {"Le fichier Item est un dossier"}},
    {"fichiers_vides",
     [](std::mt19937&) {
         for (const char* n : {"NbItem", "Item", "dovNB1", "dovQ1", "dovNB2", "dovQ2", "V.bmp"}) ecrireOctets(n, "");
     }},
    {"tout_au_hasard",
     [](std::mt19937& g) {
         for (const char* n : {"NbItem", "Item", "dovNB1", "dovQ1", "V.bmp", "reglages.ini"}) ecrireOctets(n, alea(g, 300));
         ecrireOctets("NbItem", nul({"9"}));
         for (int k = 2; k <= 9; ++k) {
             ecrireOctets("dovNB" + std::to_string(k), alea(g, 5));
             ecrireOctets("dovQ" + std::to_string(k), alea(g, 4000));
         }
     }},
};

void PrintTo(const Fouillis& f, std::ostream* os) { *os << f.nom; }

class Dechets : public Programme, public ::testing::WithParamInterface<Fouillis> {
protected:
    // After each command: the list's invariants, a menu of at most 49
    // entries that itemsTest follows.
    void verifier(const std::string& commande) {
        ++commandes_;
        const std::string v = verifierListe();
        ASSERT_EQ(v, "") << "après " << commande;
        ASSERT_LE(f->Test1->Count(), kMaxQuestionnaires) << "après " << commande;
        ASSERT_EQ(f->Test1->Count(), nbQuestionnaires) << "après " << commande;
        for (int k = 1; k <= nbQuestionnaires; ++k)
            ASSERT_EQ(itemsTest[static_cast<std::size_t>(k - 1)], f->entreeMenu(k)) << "après " << commande;
    }

    std::vector<TForm2*> editeurs() {
        std::vector<TForm2*> e;
        for (int i = 0; i < f->ComponentCount(); ++i)
            if (auto* x = dynamic_cast<TForm2*>(f->Components(i))) e.push_back(x);
        return e;
    }

    // Every control of the main window and of the editors that a user could
    // press, a few times each (a click on a hidden or disabled one does
    // nothing, as on screen).
    void toutPresser(const std::string& contexte) {
        for (int tour = 0; tour < 3; ++tour) {
            for (int i = 1; i <= 5; ++i) {
                f->caseReponse(i)->Click();
                verifier(contexte + " / case " + std::to_string(i));
            }
            for (TButton* b : {f->Button1, f->Button2, f->Button3, f->Button4, f->Button5}) {
                b->Click();
                verifier(contexte + " / " + b->Name().octets());
            }
            for (TForm2* e : editeurs()) {
                if (!e->Showing()) continue;
                e->Memo1->setText("Question saisie");
                e->Memo2->setText("oui");
                e->Memo3->setText("non");
                e->CheckBox2->Click();
                e->Image1->Click();
                verifier(contexte + " / image de l'éditeur");
                for (TButton* b : {static_cast<TButton*>(e->BitBtn1), static_cast<TButton*>(e->BitBtn2), e->Button1}) {
                    b->Click();
                    verifier(contexte + " / éditeur " + b->Name().octets());
                }
            }
        }
    }

    // A command, every control pressed after it, then every editor still
    // open closed as its window's close box does.
    void choisir(TMenuItem* m, const std::string& nom) {
        m->Click();
        verifier(nom);
        toutPresser(nom);
        for (TForm2* e : editeurs())
            if (e->Showing()) {
                e->Close();
                verifier(nom + " / fermeture de l'éditeur");
            }
    }

    // Every command of the program, in an order that reaches each of them
    // with every questionnaire of the catalogue chosen.
    void toutesLesCommandes() {
        // Locked: a test of each questionnaire.
        for (int k = 1; k <= f->Test1->Count(); ++k) choisir(entreeTest(k), "test de l'entrée " + std::to_string(k));
        f->DblClick();
        verifier("double clic sur la fenêtre");
        choisir(f->version1, "version");
        f->Code1->Click();
        f->Edit1->setText("faux");
        f->Edit1->DblClick();
        verifier("mauvais code");
        deverrouiller();
        verifier("bon code");
        // Unlocked: every Edition command on each questionnaire.
        TMenuItem* const edition[] = {f->EditerlesQuestions1, f->Supprimerunequestion1, f->Editeur1,
                                      f->AjouteruneQuestion1, f->fprintf1, f->DcalerItemverslehaut1,
                                      f->DcalerItemverslebas1, f->NouveauQuestionnairepartirdunancien1};
        for (int k = 1; k <= f->Test1->Count(); ++k) {
            choisir(entreeTest(k), "choix de l'entrée " + std::to_string(k));
            for (TMenuItem* m : edition) choisir(m, m->Name().octets() + " sur l'entrée " + std::to_string(k));
            // What the copy prompt asks for is a title: give an empty one.
            f->Edit2->DblClick();
            verifier("titre vide");
        }
        // A new questionnaire, saved.
        f->Nouveauquestionnaire1->Click();
        f->Edit2->setText("Nouveau après les déchets"_t);
        f->Edit2->DblClick();
        verifier("nouveau questionnaire");
        toutPresser("nouveau questionnaire");
        choisir(f->fprintf1, "enregistrement du nouveau");
        // Deletions, the last entries first, then the first ones.
        for (int i = 0; i < 3 && f->Test1->Count() > 1; ++i) {
            choisir(entreeTest(f->Test1->Count()), "choix avant suppression");
            vcl::essai::repondreQuestion(0);  // "Oui"
            choisir(f->Supprimerunquestionnaire1, "suppression");
            if (f->Test1->Count() > 2) {
                choisir(entreeTest(2), "choix avant suppression");
                vcl::essai::repondreQuestion(0);  // "Oui"
                choisir(f->Supprimerunquestionnaire1, "suppression de l'entrée 2");
            }
        }
    }

    int commandes_ = 0;
};

TEST_P(Dechets, EveryCommandWorksOrTells) {
    std::mt19937 g(20240611);
    GetParam().remplir(g);
    demarrer();
    verifier("démarrage");
    toutesLesCommandes();
    if (HasFatalFailure()) return;
    // The program starts again on what the commands left.
    redemarrer();
    verifier("second démarrage");
    deverrouiller();
    for (int k = 1; k <= f->Test1->Count(); ++k) choisir(entreeTest(k), "second choix " + std::to_string(k));
    // Every question of every questionnaire shown once, in whatever order
    // the tests' shuffles (seeded by the clock) left the list: each picture
    // that cannot be shown is told, whatever second the run falls on.
    for (int k = 2; k <= f->Test1->Count(); ++k) {
        entreeTest(k)->Click();
        f->EditerlesQuestions1->Click();
        verifier("revue de l'entrée " + std::to_string(k));
        for (std::int32_t i = 1; i < nbQuestions; ++i) {
            f->Button1->Click();
            verifier("revue de l'entrée " + std::to_string(k) + ", question suivante");
        }
    }
    // The telling: each box says something, in French (never a library's
    // English), and what the folder holds that cannot be used is told,
    // naming the file.
    std::string tout;
    for (const vcl::essai::Boite& b : vcl::essai::boites()) {
        const std::string m = b.message.enUtf8();
        EXPECT_FALSE(m.empty());
        for (const char* anglais : {"std::", "bad_alloc", "exception", "error", "Error", "cannot", "failed"})
            EXPECT_EQ(m.find(anglais), std::string::npos) << m;
        tout += m + "\n";
    }
    for (const std::string& d : GetParam().dits) EXPECT_NE(tout.find(d), std::string::npos) << d << "\n" << tout.substr(0, 4000);
    std::printf("[ dechets ] %s : %d commandes, %zu messages\n", GetParam().nom, commandes_,
                vcl::essai::boites().size());
}

std::string nomDuFouillis(const ::testing::TestParamInfo<Fouillis>& i) { return i.param.nom; }

INSTANTIATE_TEST_SUITE_P(Dossiers, Dechets, ::testing::ValuesIn(kFouillis), nomDuFouillis);

// What the start makes of a catalogue of garbage: at most 49 entries, the
// first one "Tout", every title the bytes stored for it.
TEST_F(Programme, ACatalogueOfGarbageListsAtMost49Titles) {
    ecrireOctets("NbItem", nul({"2147483647"}));
    ecrireOctets("Item", titresDeTousLesOctets());
    demarrer();
    const std::vector<std::string> t = titresMenu();
    ASSERT_EQ(t.size(), 49u);
    EXPECT_EQ(t[0], "Tout");
    // 1 to 255 without 0x1A: the CR dropped, the LF read as CR CR LF.
    EXPECT_EQ(t[1].size(), 255u);
    EXPECT_EQ(t[2], std::string(1, '\x01'));
    // One byte each, 0x1A left out: entry 49 holds '0' (48).
    EXPECT_EQ(t[48], "0");
}

}  // namespace
}  // namespace dov::essais
