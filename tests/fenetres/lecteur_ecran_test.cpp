// What a screen reader finds, read through Qt's accessibility interfaces:
// the names follow every question, the verdict is news, the editor and its
// fields are named.
#include <QAccessible>

#include "fenetres/Aide.h"
#include "fenetres/clics.h"
#include "fenetres/lecteur_ecran.h"
#include "fenetres/programme.h"

namespace dov::essais {
namespace {

// Null when Qt has no accessible interface for the widget; nom() turns that case into a text.
QAccessibleInterface* interfaceDe(vcl::TControl* c) { return QAccessible::queryAccessibleInterface(c->widget()); }

// A missing interface gives a text of its own instead of a crash, so a failed comparison shows
// what was absent.
std::string nom(vcl::TControl* c) {
    QAccessibleInterface* i = interfaceDe(c);
    return i ? i->text(QAccessible::Name).toStdString() : "(aucune interface)";
}

// What a screen reader says for a text of the program (Windows-1252): one
// line, each run of line breaks a blank.
std::string enClair(const Texte& t) {
    // Working byte by byte on UTF-8 is sound, since '\r' and '\n' never occur inside a multi-byte
    // character. "Trois\r\nen" gives "Trois en": '\r' adds the blank, and '\n' finds it already
    // there.
    std::string r;
    for (char c : t.enUtf8()) {
        const bool coupure = c == '\r' || c == '\n';
        // Blanks typed in the text pass through unchanged; only a line break next to a blank is
        // folded into it.
        if (!coupure) r += c;
        else if (r.empty() || r.back() != ' ') r += ' ';
    }
    return r;
}

// The expected names are read from `courante` at the time of each call, so the same check serves
// whichever question is on screen.
class LecteurEcran : public Programme {
protected:
    std::string comptes() {
        return nom(f->Label4) + " | " + nom(f->Label5) + " | " + nom(f->Label6);
    }
    // The names of the question shown and of its answers' boxes.
    void verifierQuestion() {
        // Names the question in any failure below, as the order of the questions can differ
        // between runs.
        SCOPED_TRACE(courante->question.octets());
        EXPECT_EQ(nom(f->Memo1), enClair(courante->question));
        // Only the boxes in use are compared. A tick box carries the text of its answer, while the
        // memo beside it is named by its number.
        for (int i = 1; i <= courante->nbReponses; ++i) {
            EXPECT_EQ(nom(f->caseReponse(i)), enClair(reponse(*courante, i)->texte)) << i;
            EXPECT_EQ(interfaceDe(f->caseReponse(i))->role(), QAccessible::CheckBox);
            EXPECT_EQ(nom(f->memoReponse(i)), "Réponse " + std::to_string(i));
        }
        // The expected name comes from the program's own function, so this checks that the picture
        // follows the question; the wording is checked by the literals in the tests.
        EXPECT_EQ(nom(f->Image1), enClair(lecteurEcran::nomImage(courante->image)));
    }
};

TEST_F(LecteurEcran, LesNomsSuiventChaqueQuestion) {
    ecrireOctets("plan.bmp", bmpUni(40, 30, 10, 80, 200));
    QuestionFichier q1 = questionSimple("Combien de phases ?", 3, 10, "plan.bmp");
    q1.reponses = {"Une", "Trois\r\nen triphas\xE9", "Cinq"};
    QuestionFichier q2 = questionSimple("Quel gant ?", 2, 1);
    q2.reponses = {"Isolant", "En laine"};
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {q1, q2});
    demarrer();
    EXPECT_EQ(comptes(), "Nombre de réponses justes : 0 | Nombre de Questions : 0 | Nombre d'erreurs : 0");
    EXPECT_EQ(nom(f->Image1), "Image vide");
    entreeTest(2)->Click();
    verifierQuestion();
    // A line break of an answer is a blank in its name.
    const bool triphase = courante->question == "Combien de phases ?";
    if (triphase) {
        EXPECT_EQ(nom(f->CheckBox2), "Trois en triphasé");
    }
    EXPECT_EQ(comptes(), "Nombre de réponses justes : 0 | Nombre de Questions : 1 | Nombre d'erreurs : 0");

    // Wrong, wrong, right, right: each verdict is news, the counts follow.
    for (int i = 1; i <= 5; ++i) f->caseReponse(i)->setChecked(!reponseJuste(courante->codeJuste, i) && i == 1);
    f->Button2->Click();
    f->Button2->Click();
    EXPECT_EQ(nom(f->Label7), "FAUX");
#ifdef _WIN32
    EXPECT_EQ(interfaceDe(f->Label7)->role(), QAccessible::AlertMessage);
#else
    EXPECT_EQ(interfaceDe(f->Label7)->role(), QAccessible::Notification);
#endif
    EXPECT_FALSE(interfaceDe(f->Label7)->state().invisible);
    EXPECT_EQ(comptes(), "Nombre de réponses justes : 0 | Nombre de Questions : 1 | Nombre d'erreurs : 2");
    for (int i = 1; i <= 5; ++i) f->caseReponse(i)->setChecked(reponseJuste(courante->codeJuste, i));
    f->Button2->Click();
    EXPECT_EQ(nom(f->Label7), "JUSTE");
    // The question came first, with its place in the test.
    EXPECT_EQ(vcl::essai::annonces(),
              (std::vector<Texte>{Texte("Question 1 sur 2 : ") + Texte(courante->question), "FAUX", "FAUX", "JUSTE"}));
    f->Button2->Click();
    EXPECT_TRUE(interfaceDe(f->Label7)->state().invisible);
    verifierQuestion();
    EXPECT_EQ(nom(f->Image1), triphase ? "Image par défaut" : "Image plan.bmp");
    // The question number is the one of the last click, until the next.
    EXPECT_EQ(comptes(), "Nombre de réponses justes : 0 | Nombre de Questions : 1 | Nombre d'erreurs : 2");
    for (int i = 1; i <= 5; ++i) f->caseReponse(i)->setChecked(reponseJuste(courante->codeJuste, i));
    f->Button2->Click();
    EXPECT_EQ(comptes(), "Nombre de réponses justes : 1 | Nombre de Questions : 2 | Nombre d'erreurs : 2");
    f->Button2->Click();
    ASSERT_FALSE(f->Button2->Visible());
    EXPECT_EQ(nom(f->Image1), "Image par défaut");
    // The number of a deletion review with its caption.
    deverrouiller();
    entreeTest(2)->Click();
    f->Supprimerunequestion1->Click();
    EXPECT_EQ(nom(f->Label10), "question N° 1/2");
    f->Button1->Click();
    EXPECT_EQ(nom(f->Label10), "question N° 2/2");
    verifierQuestion();
}

TEST_F(LecteurEcran, LEditeurEtSesChamps) {
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1)});
    demarrer();
    deverrouiller();
    entreeTest(2)->Click();
    f->Editeur1->Click();
    ASSERT_NE(Form2, nullptr);
    // The accessible name is set apart from the caption, which stays "Form2".
    EXPECT_EQ(Form2->Caption(), "Form2");
    EXPECT_EQ(nom(Form2), "Éditeur de questions");
    EXPECT_EQ(interfaceDe(Form2)->role(), QAccessible::Window);
    EXPECT_EQ(nom(Form2->Memo1), "Question");
    EXPECT_EQ(nom(Form2->Memo7), "Texte d'aide");
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(nom(Form2->memoReponse(i)), "Réponse " + std::to_string(i));
        EXPECT_EQ(nom(Form2->caseReponse(i)), "Réponse " + std::to_string(i) + " juste");
    }
    EXPECT_EQ(nom(Form2->Label8), "question N° 1/1");
    EXPECT_EQ(nom(Form2->Image1), "Image par défaut");
    EXPECT_EQ(nom(Form2->BitBtn2), "suivante");
    // The answer to the file dialog is queued first, because the click on the picture uses it up.
    vcl::essai::repondreFichier(Texte((dossier_.chemin() / "V.bmp").string()));
    Form2->Image1->Click();
    EXPECT_EQ(nom(Form2->Image1), "Image par défaut") << "the folder is not part of the name";
}

TEST_F(LecteurEcran, LaFenetreDAide) {
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1)});
    demarrer();
    entreeTest(2)->Click();
    f->Button3->Click();
    TForm3* aide = nullptr;
    // The help window has no global pointer, so it is looked up among the main window's
    // components; the loop stops at the first match.
    for (int i = 0; i < f->ComponentCount() && !aide; ++i) aide = dynamic_cast<TForm3*>(f->Components(i));
    ASSERT_NE(aide, nullptr);
    EXPECT_EQ(nom(aide), "Aide");
    EXPECT_EQ(nom(aide->Memo1), "Texte d'aide");
    // The help itself must be readable, not only the memo's name: characters 0 to 5 are its
    // beginning.
    EXPECT_EQ(interfaceDe(aide->Memo1)->textInterface()->text(0, 6).toStdString(), "aide Q");
}

}  // namespace
}  // namespace dov::essais
