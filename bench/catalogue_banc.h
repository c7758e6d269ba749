#pragma once
// The catalogue that every benchmark works on: 48 questionnaires of 499
// questions (entries 2 to 49) with French-looking texts, line breaks and
// accented letters, and the combined questionnaire "Tout" rebuilt from them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/flux.h"
#include "questionnaire/questions.h"

namespace banc {

using namespace dov;

inline constexpr int kQuestionsParQuestionnaire = 499;
inline constexpr int kQuestionnaires = 48;  // entries 2 to 49

// A French-looking text of `longueur` bytes or so, with line breaks typed as
// CR LF and a few accented letters (Windows-1252).
inline Texte texteRealiste(std::mt19937& alea, int longueur) {
    static const char* const mots[] = {"la", "tension", "\xE9lectrique", "du", "circuit", "est",  "mesur\xE9" "e",
                                       "en", "volts", "entre", "deux", "points", "le", "courant", "traverse",
                                       "r\xE9sistance", "puissance", "s\xE9" "curit\xE9", "fusible", "c\x9Cur",
                                       "l\x92" "appareil", "de", "protection", "diff\xE9rentiel"};
    std::string s;
    while (static_cast<int>(s.size()) < longueur) {
        if (!s.empty()) s += (alea() % 9 == 0) ? "\r\n" : " ";
        s += mots[alea() % (sizeof mots / sizeof *mots)];
    }
    s += " ?";
    return Texte(std::move(s));
}

inline void remplirListe(int n, unsigned graine) {
    viderListe();
    std::mt19937 alea(graine);
    for (int i = 0; i < n; ++i) {
        const int nbRep = 2 + static_cast<int>(alea() % 4);
        std::vector<Texte> reponses;
        for (int r = 0; r < nbRep; ++r) reponses.push_back(texteRealiste(alea, 20 + static_cast<int>(alea() % 60)));
        ajouterQuestion(static_cast<std::int32_t>(alea() % 2 + 10 * (alea() % 2)),
                        texteRealiste(alea, 100 + static_cast<int>(alea() % 200)),
                        (alea() % 4 == 0) ? Texte("figure" + std::to_string(i % 30) + ".bmp") : Texte("V.bmp"),
                        texteRealiste(alea, 50 + static_cast<int>(alea() % 100)), reponses);
    }
}

// Writes the 48 questionnaires and "Tout" in the working directory; with
// `titres`, also "NbItem" and "Item", so that the program lists all 49.
inline void preparerCatalogue(bool titres = false) {
    reinitialiserEtat();
    nbQuestionnaires = 1 + kQuestionnaires;
    for (int k = 2; k <= nbQuestionnaires; ++k) {
        remplirListe(kQuestionsParQuestionnaire, static_cast<unsigned>(k));
        EcritureGroupee g;
        g.ajouter(nomCompte(k), octetsCompte(nbQuestions));
        g.ajouter(nomQuestions(k), octetsQuestions());
        if (!g.valider().empty()) std::abort();
    }
    viderListe();
    if (!reconstruireTout().empty()) std::abort();
    if (titres) {
        std::string item = std::string("Tout") + '\0';
        for (int k = 2; k <= nbQuestionnaires; ++k) item += "\xC9lectricit\xE9 " + std::to_string(k) + '\0';
        EcritureGroupee g;
        g.ajouter("NbItem", std::to_string(nbQuestionnaires) + '\0');
        g.ajouter("Item", item);
        if (!g.valider().empty()) std::abort();
    }
}

// The default picture, from the demo folder, or a white 350 x 200 24-bit
// bitmap when the source tree has none.
inline void copierImage(const char* source) {
    std::error_code ec;
    std::filesystem::copy_file(source, "V.bmp", std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) return;
    const int w = 350, h = 200, ligne = (w * 3 + 3) / 4 * 4;
    const int taille = 54 + ligne * h;
    std::string s(static_cast<std::size_t>(taille), '\xFF');
    auto mot = [&](int pos, int v, int n) {
        for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(pos + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    s[0] = 'B';
    s[1] = 'M';
    mot(2, taille, 4);
    mot(6, 0, 4);
    mot(10, 54, 4);
    mot(14, 40, 4);
    mot(18, w, 4);
    mot(22, h, 4);
    mot(26, 1, 2);
    mot(28, 24, 2);
    mot(30, 0, 4);
    mot(34, ligne * h, 4);
    for (int p = 38; p < 54; ++p) s[static_cast<std::size_t>(p)] = 0;
    std::ofstream("V.bmp", std::ios::binary) << s;
}

}  // namespace banc
