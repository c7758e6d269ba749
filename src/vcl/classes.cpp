#include "vcl/classes.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include <algorithm>

#include "vcl/formes.h"

namespace vcl {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    detruireComposants();
    if (owner_) {
        auto& freres = owner_->components_;
        freres.erase(std::remove(freres.begin(), freres.end(), this), freres.end());
    }
}

void TComponent::detruireComposants() {
    // Each one takes itself out of the list as it goes.
    while (!components_.empty()) delete components_.back();
}

void TComponent::setName(const Texte& name) { name_ = name; }

TComponent* TComponent::FindComponent(const Texte& name) const {
    for (TComponent* c : components_)
        if (c->Name() == name) return c;
    return nullptr;
}

void executer(const std::function<void()>& handler) noexcept {
    try {
        try {
            if (handler) handler();
        } catch (const Exception& e) {
            boiteErreur(e.Message);
        } catch (const std::bad_alloc&) {
            // The standard library's own exceptions speak English
            // ("std::bad_alloc", "vector::_M_range_check"): never shown.
            boiteErreur(Texte::depuisUtf8("La mémoire manque : la commande n'a pas pu aller jusqu'au bout."));
        } catch (const std::system_error&) {
            boiteErreur(Texte::depuisUtf8("Le système a refusé une opération : la commande n'a pas pu aller jusqu'au bout."));
        } catch (const std::runtime_error& e) {
            boiteErreur(Texte::depuisUtf8(e.what()));
        } catch (const std::exception&) {
            boiteErreur(Texte::depuisUtf8("Erreur inattendue : la commande n'a pas pu aller jusqu'au bout."));
        } catch (...) {
            boiteErreur("Erreur inattendue");
        }
    } catch (...) {
        // The error box itself failed (out of memory): nothing more to show.
    }
}

}  // namespace vcl
