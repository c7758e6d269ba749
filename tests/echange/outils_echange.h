#pragma once
// What the exchange tests share: a small questionnaire that holds what the
// formats must carry or escape, its pictures, and a Test menu without
// windows over a fresh temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "echange/echange.h"
#include "echange/importation.h"
#include "images/bmp.h"
#include "images/bmp_ecriture.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/menu_memoire.h"
#include "support/support.h"

// The Windows build's tests have no poppler to read a PDF back with: the
// paper version dov3.exe writes under Wine is read back on the build
// machine by scripts/essai-windows.sh (pdffonts, pdftotext).
#ifdef _WIN32
#define SANS_POPPLER_SOUS_WINDOWS()                                                                         \
    GTEST_SKIP() << "la relecture du PDF passe par pdftotext, pdfinfo et pdfimages de poppler, absents de " \
                    "Windows ; scripts/essai-windows.sh relit celui de dov3.exe sous Wine"
#else
#define SANS_POPPLER_SOUS_WINDOWS() static_cast<void>(0)
#endif

namespace dov::essais {

// A picture whose every pixel differs, so that a pixel moved or changed
// shows.
inline bmp::Image imageDegrade(int l, int h, int graine) {
    bmp::Image i;
    i.largeur = l;
    i.hauteur = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < l; ++x)
            i.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>((x * 37 + graine) % 256) << 16 |
                               static_cast<std::uint32_t>((y * 53 + 2 * graine) % 256) << 8 |
                               static_cast<std::uint32_t>((x * y + 3 * graine) % 256));
    return i;
}

// Five questions: a picture, a line break and accents; several right
// answers; the characters GIFT and XML escape; blanks HTML would fold; a key
// with no right answer, which neither format can hold.
inline echange::QuestionnaireExporte petitQuestionnaire() {
    return {"Sécurité : l'atelier / électricité"_t,
            {
                {3, 1, "Quel pictogramme signale un danger électrique ?\r\nRegardez bien l'image."_t, "danger.bmp",
                 "Un éclair noir sur fond jaune = danger."_t, {"L'éclair jaune"_t, "Le triangle {vert}", "Le rond ~ bleu"}},
                {4, 1011, "Quels EPI pour #meuler ?", "V.bmp", " ",
                 {"Lunettes", "Gants", "Tongs", "Casque anti-bruit \\ bouchons"}},
                {2, 10, "5 < 7 & 8 > 3 : est-ce « faux » ?"_t, "PLAN.BMP", "Œuvre à 5 € — voir le cours…"_t,
                 {"Oui", "Non"}},
                {2, 0, "Aucune réponse juste ?"_t, "V.bmp", " ", {"a", "b"}},
                {5, 10100, "Deux  blancs, et un à la fin "_t, "V.bmp", "", {" a", "b", "c", "d", "e"}},
            }};
}

// danger.bmp and plan.bmp (named PLAN.BMP by a question) in the folder.
inline void ecrireImages() {
    ecrireOctets("danger.bmp", bmp::encoder24(imageDegrade(7, 5, 1)));
    ecrireOctets("plan.bmp", bmp::encoder24(imageDegrade(4, 9, 2)));
}

// Pictures read from the working folder, the name's case ignored.
inline echange::LecteurImage lecteurDuDossier() {
    return [](const Texte& nom) -> std::optional<std::string> {
        for (const auto& e : std::filesystem::directory_iterator("."))
            if (strcasecmp(e.path().filename().string().c_str(), nom.c_str()) == 0) return lireOctets(e.path());
        return std::nullopt;
    };
}

inline std::filesystem::path attendu(const std::string& nom) { return donnee("echange/" + nom); }

// A golden file compared exactly; DOV_ECRIRE_ATTENDUS=1 writes it afresh.
inline void comparerAuFichier(const std::string& octets, const std::string& nom) {
    if (std::getenv("DOV_ECRIRE_ATTENDUS")) ecrireOctets(attendu(nom), octets);
    EXPECT_EQ(octets, lireOctets(attendu(nom))) << nom;
}

// A catalogue of "Tout" and these questionnaires in a fresh folder, read
// into a Test menu without windows.
class CatalogueEchange : public ::testing::Test {
protected:
    CatalogueEchange() {
        reinitialiserEtat();
        menuTest = &menu;
        itemsTest[0] = menu.tout();
    }
    ~CatalogueEchange() override {
        viderListe();
        reinitialiserEtat();
        menuTest = nullptr;
    }
    DossierTemporaire dossier;
    MenuEnMemoire menu;
};

// Every file of the folder, by name, with its bytes.
inline std::map<std::string, std::string> fichiersDuDossier() {
    std::map<std::string, std::string> f;
    for (const auto& e : std::filesystem::directory_iterator("."))
        f[e.path().filename().string()] = e.is_regular_file() ? lireOctets(e.path()) : std::string("<dossier>");
    return f;
}

}  // namespace dov::essais
