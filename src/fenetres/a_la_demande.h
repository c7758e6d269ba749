#pragma once
// A window made the first time it is used rather than at start-up: it stands
// for a pointer to it (AboutBox->ShowModal() reads as before), makes it on
// the first use, and is set back to nothing when its owner goes.

namespace fenetres {

template <class T>
class ALaDemande {
public:
    // Makes the window, or nullptr when it cannot be made yet (no owner).
    using Fabrique = T* (*)();
    explicit ALaDemande(Fabrique fabrique) : fabrique_(fabrique) {}
    ALaDemande(const ALaDemande&) = delete;
    ALaDemande& operator=(const ALaDemande&) = delete;

    T* get() const {
        if (!fenetre_) fenetre_ = fabrique_();
        return fenetre_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }
    // The window made elsewhere, or forgotten (nullptr) once destroyed.
    ALaDemande& operator=(T* fenetre) {
        fenetre_ = fenetre;
        return *this;
    }
    // Made already, without making it.
    bool faite() const { return fenetre_ != nullptr; }

private:
    Fabrique fabrique_;
    mutable T* fenetre_ = nullptr;
};

}  // namespace fenetres
