// A long session of random commands, as a careless user might give them:
// menu entries, buttons of every window on screen, ticks, typing, double
// clicks, the file dialog answered or cancelled, windows closed by their
// title bar. After every command the question list holds together and no
// window is left piling up on screen; at the end the work is saved and the
// program starts again on what it saved.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <sstream>

#include "fenetres/Aide.h"
#include "fenetres/programme.h"
#include "questionnaire/questions.h"

namespace dov::essais {
namespace {

// Commands in one session.
constexpr int kCommandes = 3000;
// Windows on screen at once, the main window included: each command opens at
// most one, and the session closes one about as often as it opens one.
constexpr int kFenetresAffichees = 40;

// One question as the list holds it, line breaks aside: a save writes each
// LF as CR LF and a load drops every CR, so only the CRs may differ.
std::string sansCR(const Texte& t) {
    std::string s = t.octets();
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

std::vector<std::string> contenuListe() {
    std::vector<std::string> v;
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q; ++i, q = q->suivante) {
        std::ostringstream s;
        s << sansCR(q->question) << '|' << q->nbReponses << '|' << q->codeJuste << '|' << sansCR(q->image) << '|'
          << sansCR(q->aide);
        int n = 0;
        for (const Reponses* r = q->reponses; r && n < std::clamp<int>(q->nbReponses, 2, 5); r = r->suivante, ++n)
            s << '|' << sansCR(r->texte);
        v.push_back(s.str());
    }
    return v;
}

class SessionAleatoire : public Programme {
protected:
    // A fixed seed, one whose walk goes far (45 questions added, 15
    // questionnaires); DOV_SESSION_GRAINE tries another one (to look further
    // by hand: for g in $(seq 100); do DOV_SESSION_GRAINE=$g ...; done).
    static unsigned graine() {
        const char* g = std::getenv("DOV_SESSION_GRAINE");
        return g ? static_cast<unsigned>(std::strtoul(g, nullptr, 10)) : 4u;
    }
    std::mt19937 alea_{graine()};
    std::deque<std::string> journal_;

    int tirer(int n) { return static_cast<int>(alea_() % static_cast<unsigned>(n)); }
    bool piece(int surCent) { return tirer(100) < surCent; }

    void noter(const std::string& c) {
        journal_.push_back(c);
        if (journal_.size() > 40) journal_.pop_front();
    }
    std::string commandes() const {
        std::string s;
        for (const std::string& c : journal_) s += "\n  " + c;
        return s;
    }

    // Typed text: Windows-1252 letters and signs, "&", tabs and line breaks
    // as the keyboard gives them (CR LF). Never NUL or Ctrl-Z, which no key
    // types.
    Texte texteAleatoire(int longueurMax) {
        static const char* const morceaux[] = {"&", "&&", "\r\n", "\t", "Bravoul", "question", " "};
        std::string s;
        const int n = piece(10) ? 0 : 1 + tirer(longueurMax);
        while (static_cast<int>(s.size()) < n) {
            const int genre = tirer(10);
            if (genre < 2) s += morceaux[tirer(7)];
            else if (genre < 4) s += static_cast<char>(0x80 + tirer(0x80));
            else s += static_cast<char>(0x20 + tirer(0x5F));
        }
        return Texte(s);
    }

    // The windows of the program other than the main one.
    std::vector<TForm*> fenetresFilles() {
        std::vector<TForm*> v;
        for (int i = 0; i < f->ComponentCount(); ++i)
            if (auto* x = dynamic_cast<TForm*>(f->Components(i))) v.push_back(x);
        return v;
    }
    template <class T>
    std::vector<T*> affichees() {
        std::vector<T*> v;
        for (TForm* x : fenetresFilles())
            if (auto* t = dynamic_cast<T*>(x); t && t->Showing()) v.push_back(t);
        return v;
    }
    int fenetresAffichees() {
        int n = f->Showing() ? 1 : 0;
        for (TForm* x : fenetresFilles()) n += x->Showing();
        return n;
    }

    // A memo takes typed text only where the user can reach it.
    void taper(TMemo* m, const std::string& nom) {
        const Texte t = texteAleatoire(piece(10) ? 400 : 40);
        if (piece(50)) {
            noter(nom + " saisir " + enHexa(t.octets()));
            m->saisir(t);
        } else if (m->Visible() && m->Enabled() && !m->ReadOnly()) {
            noter(nom + " remplacer " + enHexa(t.octets()));
            m->setText(t);
        }
    }

    std::vector<TMenuItem*> entreesMenu() {
        std::vector<TMenuItem*> v;
        for (int i = 0; i < f->Edition1->Count(); ++i) v.push_back(f->Edition1->Items(i));
        for (int i = 0; i < f->Test1->Count(); ++i) v.push_back(f->Test1->Items(i));
        v.push_back(f->version1);
        v.push_back(f->Code1);
        return v;
    }

    void commandeMenu() {
        const std::vector<TMenuItem*> v = entreesMenu();
        TMenuItem* m = v[static_cast<std::size_t>(tirer(static_cast<int>(v.size())))];
        noter("menu " + m->Caption().enUtf8());
        m->Click();
    }

    // A pupil who knows the answer. The ticks are set directly, as the
    // test's own tests do: a question whose picture is missing shows no tick
    // box, and one whose key ticks a box past its answers hides that box, so
    // no click could answer them and the test would hold the session for good.
    void bonneReponse() {
        noter("Form1 bonne réponse");
        if (f->Button2->Visible())
            for (int i = 1; i <= 5; ++i) f->caseReponse(i)->setChecked(reponseJuste(courante->codeJuste, i));
        f->Button2->Click();
    }

    void commandeFenetrePrincipale() {
        switch (tirer(7)) {
            case 0: {
                TButton* const b[] = {f->Button1, f->Button2, f->Button3, f->Button4, f->Button5};
                const int i = tirer(5);
                noter("Form1.Button" + std::to_string(i + 1));
                b[i]->Click();
                break;
            }
            case 1: {
                const int i = 1 + tirer(5);
                noter("Form1.CheckBox" + std::to_string(i));
                f->caseReponse(i)->Click();
                break;
            }
            case 2: {
                // The access code, right now and then.
                const Texte code = piece(40) ? Texte("Bravoul") : texteAleatoire(12);
                noter("Form1.Edit1 " + enHexa(code.octets()) + " double clic");
                if (f->Edit1->Visible()) f->Edit1->setText(code);
                f->Edit1->DblClick();
                break;
            }
            case 3: {
                // A title, sometimes too long.
                const Texte titre = piece(10) ? texteAleatoire(300) : texteAleatoire(20);
                noter("Form1.Edit2 " + enHexa(titre.octets()) + " double clic");
                if (f->Edit2->Visible()) f->Edit2->setText(titre);
                f->Edit2->DblClick();
                break;
            }
            case 4: {
                const int i = 1 + tirer(6);
                TMemo* const m[] = {f->Memo1, f->Memo2, f->Memo3, f->Memo4, f->Memo5, f->Memo6};
                taper(m[i - 1], "Form1.Memo" + std::to_string(i));
                break;
            }
            case 5:
                bonneReponse();
                break;
            default:
                noter("Form1.Edit1 clic");
                f->Edit1->Click();
                break;
        }
    }

    void commandeEditeur(TForm2* e) {
        const std::string nom = "Form2@" + std::to_string(reinterpret_cast<std::uintptr_t>(e) % 100000);
        switch (tirer(13)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4: {
                // Mostly the answers, then the question and the help text.
                TMemo* const m[] = {e->Memo2, e->Memo3, e->Memo4, e->Memo5, e->Memo6, e->Memo1, e->Memo7};
                const int i = piece(70) ? tirer(5) : 5 + tirer(2);
                taper(m[i], nom + ".Memo" + std::to_string(i < 5 ? i + 2 : i == 5 ? 1 : 7));
                break;
            }
            case 11:
            case 12: {
                const int i = 1 + tirer(5);
                noter(nom + ".CheckBox" + std::to_string(i));
                e->caseReponse(i)->Click();
                break;
            }
            case 5:
            case 6:
                noter(nom + ".BitBtn1 (OK)");
                e->BitBtn1->Click();
                break;
            case 7:
                noter(nom + ".BitBtn2 (suivante)");
                e->BitBtn2->Click();
                break;
            case 8:
                noter(nom + ".Button1 (SuivantEd)");
                e->Button1->Click();
                break;
            case 9: {
                // The picture: one of the folder, or the dialog cancelled.
                static const char* const images[] = {"a.bmp", "b.bmp", "V.bmp"};
                if (piece(70)) {
                    const Texte chemin((dossier_.chemin() / images[tirer(3)]).string());
                    noter(nom + ".Image1 " + chemin.enUtf8());
                    vcl::essai::repondreFichier(chemin);
                } else {
                    noter(nom + ".Image1 annulé");
                    vcl::essai::repondreFichier(std::nullopt);
                }
                e->Image1->Click();
                break;
            }
            default:
                noter(nom + " fermée par sa barre de titre");
                e->Close();
                break;
        }
    }

    void commandeAide(TForm3* a) {
        if (piece(50)) {
            noter("Form3.BitBtn1 (OK)");
            a->BitBtn1->Click();
        } else {
            noter("Form3 fermée par sa barre de titre");
            a->Close();
        }
    }

    void commande() {
        const std::vector<TForm2*> editeurs = affichees<TForm2>();
        const std::vector<TForm3*> aides = affichees<TForm3>();
        const int genre = tirer(100);
        // A pupil in a test mostly answers.
        if (f->Button2->Visible() && piece(35)) bonneReponse();
        else if (!editeurs.empty() && genre < 60)
            commandeEditeur(editeurs[static_cast<std::size_t>(tirer(static_cast<int>(editeurs.size())))]);
        else if (genre < 30 || (genre >= 60 && genre < 80)) commandeMenu();
        else if (genre < 90 || (editeurs.empty() && aides.empty())) commandeFenetrePrincipale();
        else if (!editeurs.empty())
            commandeEditeur(editeurs[static_cast<std::size_t>(tirer(static_cast<int>(editeurs.size())))]);
        else if (!aides.empty()) commandeAide(aides[static_cast<std::size_t>(tirer(static_cast<int>(aides.size())))]);
        else commandeFenetrePrincipale();
        // Queued answers that no dialog took, and the boxes shown.
        vcl::essai::reinitialiser();
    }

    // The records from premiereQuestion up to derniere.
    static std::int32_t fichesJusquADerniere() {
        std::int32_t n = 0;
        for (const Questions* q = &premiereQuestion; q && q != derniere && n <= nbQuestions; q = q->suivante) ++n;
        return n;
    }
};

TEST_F(SessionAleatoire, TroisMilleCommandes) {
    // A small catalogue with pictures, one of them missing.
    ecrireOctets("a.bmp", bmpUni(40, 30, 255, 0, 0));
    ecrireOctets("b.bmp", bmpUni(30, 40, 0, 0, 255));
    ecrireCatalogue({"\xC9lectricit\xE9 & s\xE9" "curit\xE9", "Prises"});
    const std::vector<QuestionFichier> deux = {questionSimple("Q1", 2, 1, "a.bmp"), questionSimple("Q2", 3, 110),
                                               questionSimple("Q3", 5, 10101, "absente.bmp")};
    const std::vector<QuestionFichier> trois = {questionSimple("P1", 4, 1000, "b.bmp"), questionSimple("P2", 2, 11)};
    ecrireQuestionnaire(2, deux);
    ecrireQuestionnaire(3, trois);
    std::vector<QuestionFichier> tout = deux;
    tout.insert(tout.end(), trois.begin(), trois.end());
    ecrireQuestionnaire(1, tout);
    demarrer();
    ASSERT_EQ(titresMenu().size(), 3u);

    int plusAffichees = 0, ajouts = 0, plusQuestionnaires = 0, deverrouillee = 0, enTest = 0;
    for (int pas = 1; pas <= kCommandes; ++pas) {
        const std::int32_t avant = nbQuestions;
        commande();
        ajouts += nbQuestions == avant + 1;
        plusQuestionnaires = std::max<int>(plusQuestionnaires, nbQuestionnaires);
        deverrouillee += editionDeverrouillee;
        enTest += f->Button2->Visible();
        const std::string liste = verifierListe();
        ASSERT_EQ(liste, "") << "après la commande " << pas << commandes();
        ASSERT_EQ(fichesJusquADerniere(), nbQuestions) << "après la commande " << pas << commandes();
        ASSERT_LE(nbQuestionnaires, kMaxQuestionnaires);
        ASSERT_EQ(f->Test1->Count(), nbQuestionnaires) << "après la commande " << pas << commandes();
        const int n = fenetresAffichees();
        plusAffichees = std::max(plusAffichees, n);
        ASSERT_LE(n, kFenetresAffichees) << "après la commande " << pas << commandes();
    }
    std::printf("graine %u : au plus %d fenêtres affichées à la fois, %zu faites en tout ; %d questions ajoutées, "
                "%d questionnaires ; %d commandes déverrouillées, %d pendant un test\n",
                graine(), plusAffichees, fenetresFilles().size(), ajouts, plusQuestionnaires, deverrouillee,
                enTest);
    // The session went where it should: editing and tests, questions added,
    // questionnaires made.
    EXPECT_GT(ajouts, 10);
    EXPECT_GT(plusQuestionnaires, 3);
    EXPECT_GT(deverrouillee, kCommandes / 10);
    EXPECT_GT(enTest, kCommandes / 20);

    // The end of the session: the windows closed, editing unlocked, a
    // questionnaire of the catalogue chosen, saved.
    // The access code is reached once no test, prompt or editor holds the
    // About menu: a test on screen is answered to its end (its right ticks
    // set directly), otherwise a test is started.
    for (int essai = 0; essai < 500 && !f->Edition1->Enabled(); ++essai) {
        for (TForm* x : fenetresFilles())
            if (x->Showing()) x->Close();
        if (f->Edit2->Visible()) {
            f->Edit2->setText("");
            f->Edit2->DblClick();
        } else if (f->Edit1->Visible()) {
            f->Edit1->setText("Bravoul");
            f->Edit1->DblClick();
        } else if (f->Apropos1->Enabled()) {
            deverrouiller();
        } else if (f->Button2->Visible()) {
            for (int i = 1; i <= 5; ++i) f->caseReponse(i)->setChecked(reponseJuste(courante->codeJuste, i));
            f->Button2->Click();
        } else {
            entreeTest(1 + essai % nbQuestionnaires)->Click();
        }
        ASSERT_EQ(verifierListe(), "");
    }
    ASSERT_TRUE(f->Edition1->Enabled()) << "A propos " << f->Apropos1->Enabled() << ", Test " << f->Test1->Enabled()
                                        << ", Valider " << f->Button2->Visible() << ", code " << f->Edit1->Visible()
                                        << ", titre " << f->Edit2->Visible() << ", " << nbQuestions << " questions"
                                        << commandes();
    if (questionnaireCourant < 2 && nbQuestionnaires >= 2) entreeTest(nbQuestionnaires)->Click();
    const std::vector<std::string> titres = titresMenu();
    const int choisi = questionnaireCourant;
    const std::vector<std::string> enMemoire = contenuListe();
    vcl::essai::vider();
    f->fprintf1->Click();
    EXPECT_TRUE(informations().empty()) << ::testing::PrintToString(informations());
    EXPECT_TRUE(erreurs().empty()) << ::testing::PrintToString(erreurs());

    // A new start in the same folder lists the same catalogue, and the saved
    // questionnaire holds what was in memory.
    redemarrer();
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 0);
    auto sansCRs = [](std::vector<std::string> v) {
        for (std::string& s : v) s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
        return v;
    };
    EXPECT_EQ(sansCRs(titresMenu()), sansCRs(titres));
    EXPECT_EQ(nbQuestionnaires, static_cast<std::int32_t>(titres.size()));
    if (choisi >= 2) {
        deverrouiller();
        entreeTest(choisi)->Click();
        EXPECT_EQ(verifierListe(), "");
        EXPECT_EQ(contenuListe(), enMemoire);
    }
}

}  // namespace
}  // namespace dov::essais
