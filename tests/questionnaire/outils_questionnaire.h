#pragma once
// What the data-library tests share: a fresh program state for each test, a
// Test menu without windows, and small builders of questions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/questions.h"
#include "support/support.h"

namespace dov::essais {

// A Test menu entry that only holds its caption.
class EntreeFactice : public EntreeTest {
public:
    explicit EntreeFactice(Texte t) : titre_(std::move(t)) {}
    Texte titre() const override { return titre_; }
    void changerTitre(const Texte& t) override { titre_ = t; }

private:
    Texte titre_;
};

// The Test menu as a list of entries; it owns every entry it made, as the
// main window does, including those taken out of the menu.
class MenuFactice : public MenuTest {
public:
    MenuFactice() : tout_(std::make_unique<EntreeFactice>(Texte("Tout"))) { menu_.push_back(tout_.get()); }
    EntreeTest* creerEntree(const Texte& titre) override {
        crees_.push_back(std::make_unique<EntreeFactice>(titre));
        return crees_.back().get();
    }
    void ajouterEntree(EntreeTest* e) override { menu_.push_back(e); }
    void retirerEntree(int position) override { menu_.erase(menu_.begin() + (position - 1)); }
    int nombreEntrees() const override { return static_cast<int>(menu_.size()); }
    EntreeTest* entreeMenu(int position) const override { return menu_[static_cast<std::size_t>(position - 1)]; }

    EntreeTest* tout() const { return tout_.get(); }
    std::vector<Texte> titres() const {
        std::vector<Texte> t;
        for (EntreeTest* e : menu_) t.push_back(e->titre());
        return t;
    }

private:
    std::unique_ptr<EntreeFactice> tout_;
    std::vector<std::unique_ptr<EntreeFactice>> crees_;
    std::vector<EntreeTest*> menu_;
};

// A fresh program for each test: start values, an empty list, a Test menu
// holding "Tout" alone; the list is released at the end.
class EtatNeuf : public ::testing::Test {
protected:
    EtatNeuf() {
        reinitialiserEtat();
        menuTest = &menu;
        itemsTest[0] = menu.tout();
    }
    ~EtatNeuf() override {
        viderListe();
        reinitialiserEtat();
        menuTest = nullptr;
    }
    MenuFactice menu;
};

// Appends a question with n answers "R1".."Rn".
inline void ajouterSimple(const Texte& texte, int n = 2, std::int32_t code = 1, const Texte& aide = " ") {
    std::vector<Texte> r;
    for (int i = 1; i <= n; ++i) r.push_back(Texte("R") + enDecimal(i));
    ajouterQuestion(code, texte, "V.bmp", aide, r);
}

// The question texts along the list, in order.
inline std::vector<std::string> textesDeLaListe() {
    std::vector<std::string> t;
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q; ++i, q = q->suivante) t.push_back(q->question.octets());
    return t;
}

inline std::string octets(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

}  // namespace dov::essais
