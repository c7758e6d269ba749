#pragma once
// A Test menu without windows: a list of entries that only hold their
// titles, for the programs and tests that read and write catalogues with no
// main window (the demo generator, the fuzzers, the data-library tests). Like
// the main window, it owns every entry it made, including those taken out of
// the menu, and it starts with "Tout".
#include <memory>
#include <vector>

#include "questionnaire/catalogue.h"

namespace dov {

class EntreeEnMemoire final : public EntreeTest {
public:
    explicit EntreeEnMemoire(Texte t) : titre_(std::move(t)) {}
    Texte titre() const override { return titre_; }
    void changerTitre(const Texte& t) override { titre_ = t; }

private:
    Texte titre_;
};

class MenuEnMemoire final : public MenuTest {
public:
    MenuEnMemoire() : tout_(std::make_unique<EntreeEnMemoire>(Texte("Tout"))) { menu_.push_back(tout_.get()); }
    EntreeTest* creerEntree(const Texte& titre) override {
        crees_.push_back(std::make_unique<EntreeEnMemoire>(titre));
        return crees_.back().get();
    }
    void ajouterEntree(EntreeTest* e) override { menu_.push_back(e); }
    void retirerEntree(int position) override { menu_.erase(menu_.begin() + (position - 1)); }
    int nombreEntrees() const override { return static_cast<int>(menu_.size()); }
    EntreeTest* entreeMenu(int position) const override { return menu_.at(static_cast<std::size_t>(position - 1)); }

    // The first entry, "Tout" (slot 0 of itemsTest).
    EntreeTest* tout() const { return tout_.get(); }
    // The titles in menu order.
    std::vector<Texte> titres() const {
        std::vector<Texte> t;
        for (EntreeTest* e : menu_) t.push_back(e->titre());
        return t;
    }

private:
    std::unique_ptr<EntreeEnMemoire> tout_;
    std::vector<std::unique_ptr<EntreeEnMemoire>> crees_;
    std::vector<EntreeTest*> menu_;
};

}  // namespace dov
