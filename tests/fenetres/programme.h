#pragma once
// A fresh run of the program in a fresh temporary working directory, for the
// tests of the windows: the catalogue files a test wants are written first,
// then the windows are created as at start-up.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "fenetres/AproposUnit1.h"
#include "fenetres/DOV03.h"
#include "fenetres/DOVfeuille03.h"
#include "fenetres/demarrage.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "support/support.h"
#include "vcl/essai.h"
#include "vcl/reglages.h"
#include "vcl/zoom.h"

namespace dov::essais {

using namespace fenetres;

// One question as the question file stores it (no line-break translation:
// texts here hold none, unless a test means it).
struct QuestionFichier {
    std::string question;
    int nbReponses;
    int codeJuste;
    std::string image;
    std::string aide;
    std::vector<std::string> reponses;
};

inline std::string octetsQuestion(const QuestionFichier& q) {
    std::string s;
    auto champ = [&](const std::string& t) { s += t; s += '\0'; };
    champ(q.question);
    champ(std::to_string(q.nbReponses));
    champ(std::to_string(q.codeJuste));
    champ(q.image);
    champ(q.aide);
    for (const std::string& r : q.reponses) champ(r);
    return s;
}

// A question "Qn" with answers "Rn.1".."Rn.k", right answers from the key.
inline QuestionFichier questionSimple(const std::string& nom, int nbReponses, int code,
                                      const std::string& image = "V.bmp") {
    QuestionFichier q{nom, nbReponses, code, image, "aide " + nom, {}};
    for (int i = 1; i <= nbReponses; ++i) q.reponses.push_back(nom + "." + std::to_string(i));
    return q;
}

class Programme : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::essai::vider();
        vcl::reglages::utiliserFichier((dossier_.chemin() / "reglages.ini").string());
        vcl::zoom::utiliserFichier((dossier_.chemin() / "reglages.ini").string());
        ecrireOctets("V.bmp", bmpUni(350, 200, 255, 255, 255));
    }
    void TearDown() override {
        if (demarre_) detruireFenetres();
        vcl::zoom::reinitialiser();
        vcl::essai::vider();
    }

    // Writes entry k (2..) of a catalogue: its two files.
    void ecrireQuestionnaire(int k, const std::vector<QuestionFichier>& questions) {
        std::string q;
        for (const auto& x : questions) q += octetsQuestion(x);
        ecrireOctets("dovQ" + std::to_string(k), q);
        ecrireOctets("dovNB" + std::to_string(k), std::to_string(questions.size()) + std::string(1, '\0'));
    }
    // Writes "NbItem" and "Item" for "Tout" and these titles.
    void ecrireCatalogue(const std::vector<std::string>& titres) {
        std::string item = std::string("Tout") + '\0';
        for (const auto& t : titres) item += t + '\0';
        ecrireOctets("Item", item);
        ecrireOctets("NbItem", std::to_string(titres.size() + 1) + std::string(1, '\0'));
    }

    void demarrer() {
        creerFenetres();
        demarre_ = true;
        f = Form1;
    }
    // A catalogue "Tout", "A" with these questions; unlocked, "A" chosen.
    void ouvrir(const std::vector<QuestionFichier>& questions) {
        ecrireCatalogue({"A"});
        ecrireQuestionnaire(2, questions);
        demarrer();
        deverrouiller();
        entreeTest(2)->Click();
    }
    // Entry 2 holds these questions; the program starts and a test starts
    // on it.
    void commencer(const std::vector<QuestionFichier>& questions) {
        ecrireCatalogue({"A"});
        ecrireQuestionnaire(2, questions);
        demarrer();
        entreeTest(2)->Click();
    }
    // Runs the program's end and a new start in the same directory.
    void redemarrer() {
        detruireFenetres();
        demarre_ = false;
        demarrer();
    }

    // The Test menu entry at this position (1 = "Tout").
    TMenuItem* entreeTest(int position) { return f->Test1->Items(position - 1); }
    std::vector<std::string> titresMenu() {
        std::vector<std::string> t;
        for (int i = 0; i < f->Test1->Count(); ++i) t.push_back(f->Test1->Items(i)->Caption().octets());
        return t;
    }

    void deverrouiller(const char* code = "Bravoul") {
        f->Code1->Click();
        f->Edit1->setText(code);
        f->Edit1->DblClick();
    }

    // The question texts of the list, in order.
    std::vector<std::string> questionsEnMemoire() {
        std::vector<std::string> q;
        for (Questions* p = &premiereQuestion; p != derniere && p; p = p->suivante) q.push_back(p->question.octets());
        return q;
    }
    // Types into an editor (it presses nothing).
    void saisir(TForm2* e, const std::string& question, const std::vector<std::string>& reponses,
                const std::string& motif = "00000", const std::string& aide = "") {
        e->Memo1->setText(question);
        for (std::size_t i = 0; i < reponses.size(); ++i) e->memoReponse(static_cast<int>(i) + 1)->setText(reponses[i]);
        for (int i = 1; i <= 5; ++i) e->caseReponse(i)->setChecked(motif[static_cast<std::size_t>(i - 1)] == '1');
        e->Memo7->setText(aide);
    }
    // The editor window opened last, and how many were made.
    TForm2* dernierEditeur() {
        TForm2* e = nullptr;
        for (int i = 0; i < f->ComponentCount(); ++i)
            if (auto* x = dynamic_cast<TForm2*>(f->Components(i))) e = x;
        return e;
    }
    int nombreEditeurs() {
        int n = 0;
        for (int i = 0; i < f->ComponentCount(); ++i) n += dynamic_cast<TForm2*>(f->Components(i)) != nullptr;
        return n;
    }
    // "EHT": the Edition, Test and A propos menus enabled ('-' for each one
    // disabled).
    std::string menus() {
        std::string s;
        s += f->Edition1->Enabled() ? 'E' : '-';
        s += f->Test1->Enabled() ? 'T' : '-';
        s += f->Apropos1->Enabled() ? 'A' : '-';
        return s;
    }
    // The question boxes shown since the last vider(), by title (UTF-8).
    std::vector<std::string> questionsPosees() {
        std::vector<std::string> m;
        for (const auto& b : vcl::essai::boites())
            if (b.genre == vcl::essai::Boite::Genre::Question) m.push_back(b.titre.enUtf8());
        return m;
    }

    // The messages the information box showed since the last call.
    std::vector<std::string> informations() {
        std::vector<std::string> m;
        for (const auto& b : vcl::essai::boites())
            if (b.genre == vcl::essai::Boite::Genre::Information) m.push_back(b.message.octets());
        return m;
    }
    std::vector<std::string> erreurs() {
        std::vector<std::string> m;
        for (const auto& b : vcl::essai::boites())
            if (b.genre == vcl::essai::Boite::Genre::Erreur) m.push_back(b.message.octets());
        return m;
    }

    // Which of the main window's answer controls show.
    std::string reponsesVisibles() {
        std::string s;
        for (int i = 1; i <= 5; ++i) s += f->memoReponse(i)->Visible() && f->caseReponse(i)->Visible() ? '1' : '0';
        return s;
    }
    std::string coches() {
        std::string s;
        for (int i = 1; i <= 5; ++i) s += f->caseReponse(i)->Checked() ? '1' : '0';
        return s;
    }

    DossierTemporaire dossier_;
    TForm1* f = nullptr;

private:
    bool demarre_ = false;
};

}  // namespace dov::essais
