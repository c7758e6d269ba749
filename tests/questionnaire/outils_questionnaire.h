#pragma once
// What the data-library tests share: a fresh program state for each test, a
// Test menu without windows, and small builders of questions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/menu_memoire.h"
#include "questionnaire/questions.h"
#include "support/support.h"

namespace dov::essais {

// The Test menu as a list of entries, "Tout" first.
using MenuFactice = MenuEnMemoire;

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
