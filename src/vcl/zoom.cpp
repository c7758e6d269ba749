#include "vcl/zoom.h"

#include <QFile>
#include <QSettings>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "vcl/essai.h"
#include "vcl/formes.h"
#include "vcl/passerelle.h"

namespace vcl::zoom {

namespace {

int courant = 100;

QString& fichier() {
    static QString f;
    return f;
}

const char* const kCle = "affichage/zoom";

std::unique_ptr<QSettings> ouvrir() {
    if (!fichier().isEmpty()) return std::make_unique<QSettings>(fichier(), QSettings::IniFormat);
    // A test never reads nor writes the settings of the account it runs on.
    if (essai::actif()) return nullptr;
    return std::make_unique<QSettings>(QStringLiteral("Lycee Tarvinel"), QStringLiteral("DOV"));
}

void sauver() {
    const auto r = ouvrir();
    if (!r) return;
    r->setValue(kCle, courant);
    r->sync();
#ifndef _WIN32
    // The file also keeps the access code's hash: it is its owner's alone,
    // also when the zoom is what creates it.
    if (r->format() == QSettings::IniFormat || r->format() == QSettings::NativeFormat)
        QFile::setPermissions(r->fileName(), QFile::ReadOwner | QFile::WriteOwner);
#endif
}

int pasLePlusProche(int p) {
    int meilleur = kPas[0];
    for (int pas : kPas)
        if (std::abs(pas - p) < std::abs(meilleur - p)) meilleur = pas;
    return meilleur;
}

void appliquer(int p) {
    if (p == courant) return;
    courant = p;
    TForm::appliquerZoomPartout();
}

}  // namespace

int pourcent() { return courant; }

void changer(int p) {
    const int pas = pasLePlusProche(p);
    if (pas == courant) return;
    appliquer(pas);
    sauver();
}

void agrandir() {
    for (int pas : kPas)
        if (pas > courant) return changer(pas);
}

void reduire() {
    for (auto it = std::rbegin(kPas); it != std::rend(kPas); ++it)
        if (*it < courant) return changer(*it);
}

void retablir() { changer(100); }

int echelle(int longueur) {
    if (courant == 100) return longueur;
    return static_cast<int>(std::lround(longueur * (courant / 100.0)));
}

int inverse(int longueur) {
    if (courant == 100) return longueur;
    return static_cast<int>(std::lround(longueur * (100.0 / courant)));
}

void charger() {
    const auto r = ouvrir();
    if (!r) return;
    bool ok = false;
    const int p = r->value(kCle).toInt(&ok);
    // Only a step we offer: anything else in the file counts as none.
    if (!ok) return;
    for (int pas : kPas)
        if (pas == p) return appliquer(p);
}

void utiliserFichier(const dov::Texte& chemin) { fichier() = versQt(chemin); }

void reinitialiser() { appliquer(100); }

}  // namespace vcl::zoom
