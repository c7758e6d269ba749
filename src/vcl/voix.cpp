/*
 * Keeps the on/off choice, the rate and the engine as state shared by the whole program. lire
 * checks the choice, then hands over to direToujours, which gets the engine through moteur and
 * passes it the current rate. The setters save at once, while charger restores the saved values
 * without writing them back.
 */
#include "vcl/voix.h"

#include <QSettings>

#include <cmath>

#include "vcl/essai.h"
#include "vcl/passerelle.h"

namespace vcl::voix {

namespace {

bool active_ = false;
double debit_ = 0.0;
// Remembers that the system's engine was asked for, even when there was none, so that it is not
// looked for at each reading.
bool moteurCherche_ = false;
std::unique_ptr<Moteur> moteur_;

QString& fichier() {
    static QString f;
    return f;
}

const char* const kActive = "lecture/active";
const char* const kDebit = "lecture/debit";

std::unique_ptr<QSettings> ouvrir() { return reglagesUtilisateur(fichier()); }

void sauver() {
    const auto r = ouvrir();
    if (!r) return;
    r->setValue(kActive, active_);
    r->setValue(kDebit, debit_);
    r->sync();
}

// On a tie the slower step stays, as the comparison is strict: 0.125 gives 0, and 3 gives 0.5.
double pasLePlusProche(double d) {
    double meilleur = kDebits[0];
    for (double pas : kDebits)
        if (std::abs(pas - d) < std::abs(meilleur - d)) meilleur = pas;
    return meilleur;
}

Moteur* moteur() {
    if (!moteur_ && !moteurCherche_) {
        moteurCherche_ = true;
        moteur_ = moteurDuSysteme();
    }
    return moteur_.get();
}

}  // namespace

void utiliserMoteur(std::unique_ptr<Moteur> m) {
    moteur_ = std::move(m);
    // Tests moteur_ because m is empty after the move. With nullptr the flag falls back to false,
    // and the next reading looks for the system's engine.
    moteurCherche_ = moteur_ != nullptr;
}

bool active() { return active_; }

void setActive(bool a) {
    active_ = a;
    // Uses moteur_ and not moteur(), so turning reading off never creates an engine just to stop
    // it.
    if (!a && moteur_) moteur_->arreter();
    sauver();
}

double debit() { return debit_; }

void setDebit(double d) {
    debit_ = pasLePlusProche(d);
    sauver();
}

dov::Texte nomDuDebit(double d) {
    using namespace dov::litteraux;
    // Rounded to a step first, so the exact comparisons below hold: 0.3 becomes 0.25, "rapide".
    const double p = pasLePlusProche(d);
    if (p <= kDebits[0]) return "très lente"_t;
    if (p < 0) return "lente";
    if (p == 0) return "normale";
    if (p < kDebits[4]) return "rapide";
    return "très rapide"_t;
}

Resultat direToujours(const std::vector<dov::Texte>& textes) {
    Moteur* m = moteur();
    if (!m || !m->disponible()) return Resultat::PasDeVoix;
    m->lire(textes, debit_);
    return Resultat::Lu;
}

Resultat lire(const std::vector<dov::Texte>& textes) {
    if (!active_) return Resultat::Eteinte;
    return direToujours(textes);
}

void arreter() {
    if (moteur_) moteur_->arreter();
}

void charger() {
    const auto r = ouvrir();
    if (!r) return;
    active_ = r->value(kActive, false).toBool();
    bool ok = false;
    const double d = r->value(kDebit, 0.0).toDouble(&ok);
    // A NaN or an infinity would come out of the rounding as the slowest step, so it counts as the
    // normal rate instead.
    debit_ = ok && std::isfinite(d) ? pasLePlusProche(d) : 0.0;
}

void utiliserFichier(const dov::Texte& chemin) { fichier() = versQt(chemin); }

void reinitialiser() {
    // Set directly, since the setters would write to the settings.
    active_ = false;
    debit_ = 0.0;
    moteur_.reset();
    moteurCherche_ = false;
    fichier().clear();
}

}  // namespace vcl::voix
