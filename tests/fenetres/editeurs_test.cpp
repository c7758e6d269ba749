// Several editors at once: an add editor and a modification editor open
// together, in each order, with every command that loads, empties or
// reorders the list; each editor's own picture and end; the reviews beside a
// modification.
#include "fenetres/programme.h"
#include "questionnaire/flux.h"

namespace dov::essais {
namespace {

// "texte|image" for each question of the list.
std::vector<std::string> photoListe() {
    std::vector<std::string> v;
    for (const Questions* q = &premiereQuestion; q && q != derniere; q = q->suivante)
        v.push_back(q->question.octets() + "|" + q->image.octets());
    return v;
}

// The same for the question file of entry k on disk.
std::vector<std::string> photoFichier(int k) {
    FluxLecture compte(nomCompte(k)), f(nomQuestions(k));
    std::vector<std::string> v;
    const std::int32_t n = compte.ouvert() ? lireNombre(compte) : 0;
    Texte question, image, champ;
    for (std::int32_t i = 0; i < n && f.ouvert() && !f.fin(); ++i) {
        lireTexte(f, question);
        const std::int32_t nb = lireNombre(f);
        lireNombre(f);
        lireTexte(f, image);
        lireTexte(f, champ);
        for (int r = 0, champs = nb > 4 ? 5 : nb > 3 ? 4 : nb > 2 ? 3 : 2; r < champs; ++r) lireTexte(f, champ);
        v.push_back(question.octets() + "|" + image.octets());
    }
    return v;
}

using Photo = std::vector<std::string>;
const Photo kA = {"Q1|a.bmp", "Q2|V.bmp", "Q3|V.bmp"};
const Photo kB = {"P1|V.bmp", "P2|V.bmp"};

// What the teacher does first: which editor opens first, and which one is
// finished first.
enum class Ordre { ModificationPuisAjoutModificationFinie, ModificationPuisAjoutAjoutFini, AjoutPuisModification };

// The commands that load, empty or reorder the list (or could seem to).
enum class Commande {
    ChoisirB,           // Test menu, editing unlocked: B loaded
    TestDeB,            // Test menu, editing locked again: a pupil's test of B
    Nouveau,            // "Nouveau questionnaire", title C: the list emptied
    NouveauDUnAncien,   // the copy, title C: the list kept for C
    SupprimerA,         // "Supprimer un questionnaire" on A
    DescendreA,         // "Décaler Item vers le bas": A and B exchange places
    RevueSuppression,   // "Supprimer une question"
    Revue,              // "Editer les Questions Sans modification"
    Enregistrer,
};

// After the command, in the second round (the modification editor alone,
// with typing on its screen that no "SuivantEd" has written back).
struct Attendu {
    std::vector<int> reponses;  // answers queued for the question boxes
    std::vector<std::string> questions;  // titles of the question boxes shown
    bool editeurOuvert;          // the modification editor is still open
    enum Liste { Premiere, PremiereEcrite, DeB, Vide } liste;
    enum Disque { Initial, Premiere_, PremiereEcrite_ } disque;  // A's file on disk
    int numeroA;                 // A's entry afterwards (0: deleted)
    std::string menus;
};

struct Ligne {
    std::string nom;
    Ordre ordre;
    Commande commande;
    Attendu attendu;
    friend void PrintTo(const Ligne& l, std::ostream* os) { *os << l.nom; }
};

const char* const kModifs = "Modifications non enregistrées";
const char* const kSuppr = "Supprimer un questionnaire";

const Attendu kParCommande[] = {
    /* ChoisirB */ {{0}, {kModifs}, false, Attendu::DeB, Attendu::PremiereEcrite_, 2, "ETA"},
    /* TestDeB */ {{0}, {kModifs}, false, Attendu::DeB, Attendu::PremiereEcrite_, 2, "-T-"},
    /* Nouveau */ {{0}, {kModifs}, false, Attendu::Vide, Attendu::PremiereEcrite_, 2, "---"},
    /* NouveauDUnAncien */ {{}, {}, false, Attendu::PremiereEcrite, Attendu::Initial, 2, "---"},
    /* SupprimerA */ {{0}, {kSuppr}, false, Attendu::Premiere, Attendu::Initial, 0, "ETA"},
    /* DescendreA */ {{}, {}, true, Attendu::Premiere, Attendu::Initial, 3, "ETA"},
    /* RevueSuppression */ {{}, {}, false, Attendu::PremiereEcrite, Attendu::Initial, 2, "ETA"},
    /* Revue */ {{}, {}, true, Attendu::Premiere, Attendu::Initial, 2, "ETA"},
    /* Enregistrer */ {{}, {}, true, Attendu::Premiere, Attendu::Premiere_, 2, "ETA"},
};

std::vector<Ligne> lignes() {
    const std::pair<const char*, Ordre> ordres[] = {
        {"modif_puis_ajout_modif_finie", Ordre::ModificationPuisAjoutModificationFinie},
        {"modif_puis_ajout_ajout_fini", Ordre::ModificationPuisAjoutAjoutFini},
        {"ajout_puis_modif", Ordre::AjoutPuisModification},
    };
    const char* const commandes[] = {"choisir_B", "test_de_B",   "nouveau",          "nouveau_d_un_ancien",
                                     "supprimer_A", "descendre_A", "revue_suppression", "revue",
                                     "enregistrer"};
    std::vector<Ligne> v;
    for (const auto& [nomOrdre, ordre] : ordres)
        for (std::size_t c = 0; c < std::size(commandes); ++c)
            v.push_back({std::string(nomOrdre) + "__" + commandes[c], ordre, static_cast<Commande>(c), kParCommande[c]});
    return v;
}

class DeuxEditeurs : public Programme, public ::testing::WithParamInterface<Ligne> {
protected:
    void SetUp() override {
        Programme::SetUp();
        ecrireOctets("a.bmp", bmpUni(40, 30, 255, 0, 0));
        ecrireOctets("b.bmp", bmpUni(30, 40, 0, 0, 255));
        ecrireCatalogue({"A", "B"});
        ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1, "a.bmp"), questionSimple("Q2", 2, 1),
                                questionSimple("Q3", 2, 1)});
        ecrireQuestionnaire(3, {questionSimple("P1", 2, 1), questionSimple("P2", 2, 1)});
        demarrer();
        deverrouiller();
        entreeTest(2)->Click();
    }
    // Every step keeps the list whole.
    void verifier(const std::string& etape) { ASSERT_EQ(verifierListe(), "") << etape; }

    void commande(Commande c) {
        switch (c) {
            case Commande::ChoisirB:
                entreeTest(3)->Click();
                break;
            case Commande::TestDeB:
                deverrouiller("faux");
                entreeTest(3)->Click();
                break;
            case Commande::Nouveau:
            case Commande::NouveauDUnAncien:
                (c == Commande::Nouveau ? f->Nouveauquestionnaire1 : f->NouveauQuestionnairepartirdunancien1)->Click();
                f->Edit2->setText("C");
                f->Edit2->DblClick();
                break;
            case Commande::SupprimerA:
                f->Supprimerunquestionnaire1->Click();
                break;
            case Commande::DescendreA:
                f->DcalerItemverslebas1->Click();
                break;
            case Commande::RevueSuppression:
                f->Supprimerunequestion1->Click();
                break;
            case Commande::Revue:
                f->EditerlesQuestions1->Click();
                break;
            case Commande::Enregistrer:
                f->fprintf1->Click();
                break;
        }
    }
};

TEST_P(DeuxEditeurs, ChaqueEcritureVaOuElleDoit) {
    const Ligne& l = GetParam();
    const bool modifAvant = l.ordre != Ordre::AjoutPuisModification;

    // First round: both editors, or the add editor alone when it came first.
    TForm2* modif = nullptr;
    if (modifAvant) {
        f->Editeur1->Click();
        modif = Form2;
        ASSERT_NE(modif, nullptr);
        modif->Memo1->setText("Q1 modifiée"_t);
        EXPECT_EQ(menus(), "ETA") << "a modification editor keeps the menus";
    }
    f->AjouteruneQuestion1->Click();
    TForm2* ajout = dernierEditeur();
    ASSERT_TRUE(ajout && ajout->estAjout() && ajout->Showing());
    if (!modifAvant) {
        f->Editeur1->Click();  // Edition is disabled: nothing opens
        EXPECT_EQ(Form2, nullptr);
    }
    vcl::essai::repondreFichier((dossier_.chemin() / "b.bmp").string());
    ajout->Image1->Click();
    saisir(ajout, "Nouvelle", {"x", "y"}, "10000");
    EXPECT_EQ(menus(), "---");
    // The command cannot run while the add editor is open: its menu is off.
    vcl::essai::vider();
    commande(l.commande);
    verifier("commande sous l'éditeur d'ajout");
    EXPECT_EQ(menus(), "---");
    EXPECT_EQ(photoListe(), kA);
    EXPECT_EQ(nomNB, "dovNB2");
    EXPECT_TRUE(ajout->Showing());
    if (modif) {
        EXPECT_TRUE(modif->Showing());
    }
    EXPECT_TRUE(questionsPosees().empty());
    EXPECT_TRUE(editionDeverrouillee);

    // Each editor finishes; each writes where it was opened, with its own
    // picture.
    auto finirModif = [&] {
        while (modif->Showing()) {
            modif->Button1->Click();
            verifier("SuivantEd");
        }
    };
    if (l.ordre == Ordre::ModificationPuisAjoutModificationFinie) {
        finirModif();
        EXPECT_EQ(menus(), "---") << "the add editor is still open";
    }
    ajout->BitBtn1->Click();
    verifier("OK");
    if (l.ordre == Ordre::ModificationPuisAjoutAjoutFini) {
        EXPECT_EQ(menus(), "ETA");
        finirModif();
    }
    EXPECT_EQ(menus(), "ETA");
    Photo premiere = kA;
    if (modifAvant) premiere[0] = "Q1 modifiée|a.bmp"_t.octets();
    premiere.push_back("Nouvelle|b.bmp");
    EXPECT_EQ(photoListe(), premiere);
    EXPECT_EQ(photoFichier(2), kA) << "nothing saved yet";

    // Second round: the modification editor alone, with typing on screen,
    // and the command.
    f->Editeur1->Click();
    modif = Form2;
    modif->Memo1->setText("Q1 encore");
    Photo ecrite = premiere;
    ecrite[0] = "Q1 encore|a.bmp";
    vcl::essai::vider();
    for (int r : l.attendu.reponses) vcl::essai::repondreQuestion(r);
    commande(l.commande);
    verifier("commande sous l'éditeur de modification");
    const Attendu& a = l.attendu;
    EXPECT_EQ(questionsPosees(), a.questions);
    EXPECT_EQ(modif->Showing(), a.editeurOuvert);
    switch (a.liste) {
        case Attendu::Premiere: EXPECT_EQ(photoListe(), premiere); break;
        case Attendu::PremiereEcrite: EXPECT_EQ(photoListe(), ecrite); break;
        case Attendu::DeB: {
            Photo b = photoListe();
            std::sort(b.begin(), b.end());  // a test shuffles
            EXPECT_EQ(b, kB);
            break;
        }
        case Attendu::Vide: EXPECT_EQ(photoListe(), Photo{}); break;
    }
    if (a.numeroA) {
        EXPECT_EQ(entreeTest(a.numeroA)->Caption(), "A");
        const Photo disque = a.disque == Attendu::Initial ? kA : a.disque == Attendu::Premiere_ ? premiere : ecrite;
        EXPECT_EQ(photoFichier(a.numeroA), disque);
    } else {
        EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "B"}));
        EXPECT_EQ(photoFichier(2), kB);
        EXPECT_TRUE(nomNB.empty());
    }
    EXPECT_EQ(menus(), a.menus);
    // What stays open ends cleanly and leaves the list whole.
    if (modif->Showing()) {
        modif->Button1->Click();
        verifier("SuivantEd après la commande");
        EXPECT_EQ(photoListe()[0], "Q1 encore|a.bmp");
        modif->Close();
    }
    if (dernierEditeur()->Showing()) dernierEditeur()->Close();
    // A pupil's test holds A propos until it ends.
    EXPECT_EQ(menus(), l.commande == Commande::TestDeB ? "-T-" : "ETA");
    verifier("fin");
}

INSTANTIATE_TEST_SUITE_P(Ordres, DeuxEditeurs, ::testing::ValuesIn(lignes()),
                         [](const ::testing::TestParamInfo<Ligne>& i) { return i.param.nom; });

// ---------------------------------------------------------------------------

using Editeurs = Programme;

TEST_F(Editeurs, UnPromptOuvertAvantLEditeurDAjoutAttendQuIlSeFerme) {
    ouvrir({questionSimple("Q1", 2, 1)});
    // The title prompt, then an add editor: the title waits, with the prompt.
    f->Nouveauquestionnaire1->Click();
    f->Edit2->setText("C");
    f->AjouteruneQuestion1->Click();
    TForm2* ajout = dernierEditeur();
    f->Edit2->DblClick();
    EXPECT_EQ(informations(), std::vector<std::string>{
                                  "Une question nouvelle est encore ouverte dans l'éditeur : validez-la avec « OK » "
                                  "ou fermez l'éditeur d'abord."_t.octets()});
    EXPECT_TRUE(f->Edit2->Visible());
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A"}));
    EXPECT_EQ(menus(), "---");
    saisir(ajout, "Q2", {"a", "b"});
    ajout->BitBtn1->Click();
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"Q1", "Q2"})) << "appended to A";
    EXPECT_EQ(menus(), "ET-") << "the title prompt still holds A propos";
    vcl::essai::repondreQuestion(1);  // A's new question is not saved
    f->Edit2->DblClick();
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A", "C"}));
    dernierEditeur()->Close();

    // The code prompt, then an add editor: the code is taken, the menus wait.
    f->Code1->Click();
    f->AjouteruneQuestion1->Click();
    ajout = dernierEditeur();
    f->Edit1->setText("Bravoul");
    f->Edit1->DblClick();
    EXPECT_TRUE(editionDeverrouillee);
    EXPECT_EQ(menus(), "---");
    ajout->Close();
    EXPECT_EQ(menus(), "ETA");
    // A wrong code under an add editor locks; closing it gives Test and A
    // propos back, not Edition.
    f->Code1->Click();
    f->AjouteruneQuestion1->Click();
    f->Edit1->setText("faux");
    f->Edit1->DblClick();
    EXPECT_EQ(menus(), "---");
    dernierEditeur()->Close();
    EXPECT_EQ(menus(), "-TA");
    EXPECT_EQ(verifierListe(), "");
}

TEST_F(Editeurs, UneModificationArriveeAuBoutNEcritPlusRien) {
    ecrireOctets("a.bmp", bmpUni(40, 30, 255, 0, 0));
    ouvrir({questionSimple("Q1", 2, 1, "a.bmp"), questionSimple("Q2", 2, 1, "a.bmp")});
    f->Editeur1->Click();
    TForm2* modif = Form2;
    std::filesystem::remove("V.bmp");
    modif->Button1->Click();
    modif->Button1->Click();  // the end: "V.bmp" cannot load, the editor stays
    EXPECT_EQ(erreurs(), std::vector<std::string>{"Impossible d'ouvrir le fichier V.bmp"});
    EXPECT_TRUE(modif->Showing());
    // A question added now goes into the record after the last one.
    f->AjouteruneQuestion1->Click();
    saisir(dernierEditeur(), "ajoutée"_t.octets(), {"x", "y", "z"}, "00100", "aide");
    dernierEditeur()->BitBtn1->Click();
    ecrireOctets("V.bmp", bmpUni(350, 200, 255, 255, 255));
    modif->Button1->Click();  // writes nothing, and now ends
    EXPECT_FALSE(modif->Showing());
    EXPECT_EQ(modif->Label8->Caption(), "4/3");
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"Q1", "Q2", "ajoutée"_t.octets()}));
    const Questions& q3 = *premiereQuestion.suivante->suivante;
    EXPECT_EQ(q3.nbReponses, 3);
    EXPECT_EQ(q3.codeJuste, 100);
    EXPECT_EQ(q3.aide, "aide");
    EXPECT_EQ(verifierListe(), "");
}

TEST_F(Editeurs, LaRevueDeSuppressionSOuvreQuoiQueFasseLImage) {
    ouvrir({questionSimple("Q1", 2, 1, "absente.bmp"), questionSimple("Q2", 2, 1), questionSimple("Q3", 2, 1)});
    // A number left by an earlier deletion review.
    ecrireOctets("absente.bmp", bmpUni(20, 20, 0, 0, 0));
    f->Supprimerunequestion1->Click();
    f->Button1->Click();
    EXPECT_EQ(f->Label10->Caption(), "2/3");
    std::filesystem::remove("absente.bmp");
    vcl::essai::vider();
    f->Supprimerunequestion1->Click();
    EXPECT_EQ(erreurs(), std::vector<std::string>{"Impossible d'ouvrir le fichier absente.bmp"});
    EXPECT_TRUE(f->Button4->Visible());
    EXPECT_TRUE(f->Button5->Visible());
    EXPECT_TRUE(f->Label10->Visible());
    EXPECT_TRUE(f->Label11->Visible());
    EXPECT_EQ(f->Label10->Caption(), "1/3");
    EXPECT_EQ(numeroQuestion, 1);
    // The review goes on and deletes as usual.
    f->Button1->Click();
    f->Button4->Click();
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"Q1", "Q3"}));
    EXPECT_EQ(verifierListe(), "");
}

TEST_F(Editeurs, LEditionEstFermeeDesSaCreation) {
    // The window alone, its creation handler not run: editing is locked.
    TForm1 fenetre(nullptr);
    EXPECT_FALSE(fenetre.Edition1->Enabled());
    EXPECT_TRUE(fenetre.Test1->Enabled());
    EXPECT_TRUE(fenetre.Apropos1->Enabled());
}

TEST_F(Editeurs, UnEditeurDAjoutOuvertSurUneModificationGardeSonImage) {
    ecrireOctets("a.bmp", bmpUni(40, 30, 255, 0, 0));
    ecrireOctets("b.bmp", bmpUni(30, 40, 0, 0, 255));
    ouvrir({questionSimple("Q1", 2, 1, "a.bmp"), questionSimple("Q2", 2, 1)});
    f->Editeur1->Click();
    TForm2* modif = Form2;
    f->AjouteruneQuestion1->Click();
    TForm2* ajout = dernierEditeur();
    // Each window stores the picture it shows.
    vcl::essai::repondreFichier((dossier_.chemin() / "b.bmp").string());
    ajout->Image1->Click();
    EXPECT_EQ(ajout->nomImage(), "b.bmp");
    EXPECT_EQ(modif->nomImage(), "a.bmp");
    modif->Button1->Click();
    EXPECT_EQ(premiereQuestion.image, "a.bmp");
    saisir(ajout, "Q3", {"x", "y"});
    ajout->BitBtn1->Click();
    EXPECT_EQ(derniere == premiereQuestion.suivante->suivante->suivante, true);
    EXPECT_EQ(premiereQuestion.suivante->suivante->image, "b.bmp");
    EXPECT_EQ(verifierListe(), "");
}

}  // namespace
}  // namespace dov::essais
