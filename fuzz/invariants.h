#pragma once
// What the fuzz targets check, shared with the test that replays the inputs
// kept in fuzz/regressions/. Each check takes one input, works in the current
// working directory (it writes the data files there), leaves the list empty
// and returns "" when every invariant holds, or a description of the first
// one broken. No fuzzing engine and no test framework here.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/catalogue.h"
#include "questionnaire/menu_memoire.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/journal.h"
#include "questionnaire/systeme.h"
#include "questionnaire/maintenance.h"
#include "questionnaire/flux.h"
#include "questionnaire/melange.h"
#include "questionnaire/octets.h"
#include "questionnaire/questions.h"

namespace dov::fuzz {

// ---------------------------------------------------------------------------
// How an input is cut into files. Byte 0: its low 7 bits give the length of
// the first file, its bit 7 says that the first file does not exist; the
// second file is the rest of the input. An empty input is two empty files.
struct DeuxFichiers {
    bool premierExiste = true;
    std::string_view premier;
    std::string_view second;
};

inline DeuxFichiers couper(std::string_view entree) {
    DeuxFichiers d;
    if (entree.empty()) return d;
    const unsigned char tete = static_cast<unsigned char>(entree[0]);
    entree.remove_prefix(1);
    d.premierExiste = (tete & 0x80) == 0;
    const std::size_t n = std::min<std::size_t>(tete & 0x7F, entree.size());
    d.premier = entree.substr(0, n);
    d.second = entree.substr(n);
    return d;
}

// The inverse, used to build seeds: first file at most 127 bytes.
inline std::string assembler(const std::string& premier, const std::string& second, bool premierExiste = true) {
    std::string s(1, static_cast<char>((premier.size() & 0x7F) | (premierExiste ? 0 : 0x80)));
    return s + premier + second;
}

inline bool ecrireFichier(const char* nom, std::string_view octets) {
    std::FILE* f = std::fopen(nom, "wb");
    if (!f) return false;
    const bool bon = std::fwrite(octets.data(), 1, octets.size(), f) == octets.size();
    return std::fclose(f) == 0 && bon;
}

inline std::string lireFichier(const char* nom) {
    std::string s;
    std::FILE* f = std::fopen(nom, "rb");
    if (!f) return s;
    char tampon[65536];
    for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, f)) > 0;) s.append(tampon, n);
    std::fclose(f);
    return s;
}

// ---------------------------------------------------------------------------
// Reference readers, written from the file formats alone, that the library's
// readers are compared with.
namespace reference {

// Every CR dropped, everything from the first 0x1A on dropped.
inline std::string lecture(std::string_view disque) {
    std::string s;
    for (char c : disque) {
        if (c == '\x1A') break;
        if (c != '\r') s += c;
    }
    return s;
}

inline std::string ecriture(std::string_view memoire) {
    std::string s;
    for (char c : memoire) {
        if (c == '\n') s += '\r';
        s += c;
    }
    return s;
}

// A decimal number from pos of a translated content: blanks, sign, digits
// saturated to 32 bits, then one byte consumed.
inline std::int32_t nombre(std::string_view s, std::size_t& pos) {
    auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (pos < s.size() && blanc(s[pos])) ++pos;
    bool negatif = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negatif = s[pos++] == '-';
    std::int64_t v = 0;
    bool deborde = false;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        v = v * 10 + (s[pos++] - '0');
        if (v > std::numeric_limits<std::int32_t>::max()) {
            deborde = true;
            v = 0;
        }
    }
    if (pos < s.size()) ++pos;
    if (deborde) return negatif ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(negatif ? -v : v);
}

inline std::int32_t nombre(std::string_view disque) {
    const std::string s = lecture(disque);
    std::size_t pos = 0;
    return nombre(s, pos);
}

// The fields of a translated content: split at each 0x00; a last part
// without its 0x00 is a field too, an empty one is not.
inline std::vector<std::string> champs(std::string_view s) {
    std::vector<std::string> r;
    std::size_t debut = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\0') {
            r.emplace_back(s.substr(debut, i - debut));
            debut = i + 1;
        }
    if (debut < s.size()) r.emplace_back(s.substr(debut));
    return r;
}

// A field as lireTexte stores it: each LF as CR CR LF; with a bound, cut
// there and never inside a CR CR LF.
inline std::string enTampon(std::string_view champ, std::size_t borne = std::string::npos) {
    std::string s;
    for (char c : champ) {
        if (c == '\n') s += "\r\r";
        s += c;
    }
    if (s.size() > borne) {
        s.resize(borne);
        while (!s.empty() && s.back() == '\r') s.pop_back();
    }
    return s;
}

// What the catalogue keeps of a title (a field of a question file loads
// whole).
inline constexpr std::size_t kTitreMax = 255;

inline int champsReponses(std::int32_t nb) { return nb > 4 ? 5 : nb > 3 ? 4 : nb > 2 ? 3 : 2; }

// One entry as the loader reads it from a translated content at pos: each
// text up to its 0x00 (or the end), held with each LF as CR CR LF; numbers
// as nombre() reads them; as many answers as the count asks for. entiere
// tells whether the last answer had its 0x00.
struct EntreeReference {
    std::int32_t nbReponses = 0, codeJuste = 0;
    std::string question, image, aide;
    std::vector<std::string> reponses;
    bool entiere = false;
};

inline EntreeReference entree(std::string_view s, std::size_t& pos) {
    EntreeReference e;
    auto texte = [&] {
        const std::size_t z = s.find('\0', pos);
        const std::string t(s.substr(pos, z == std::string_view::npos ? std::string_view::npos : z - pos));
        e.entiere = z != std::string_view::npos;
        pos = e.entiere ? z + 1 : s.size();
        return enTampon(t);
    };
    e.question = texte();
    e.nbReponses = nombre(s, pos);
    e.codeJuste = nombre(s, pos);
    e.image = texte();
    e.aide = texte();
    for (int i = 0, k = champsReponses(e.nbReponses); i < k; ++i) e.reponses.push_back(texte());
    return e;
}

// The entries a load makes of a count and a question file as on disk.
inline std::vector<EntreeReference> charger(bool compteExiste, std::string_view compte, std::string_view questions) {
    const std::int32_t n = compteExiste ? std::max<std::int32_t>(0, nombre(compte)) : 0;
    const std::string s = lecture(questions);
    std::vector<EntreeReference> v;
    for (std::size_t pos = 0; static_cast<std::int32_t>(v.size()) < n && pos < s.size();) v.push_back(entree(s, pos));
    return v;
}

// The bytes a save writes for these entries: each text without its 0x00s,
// written with the write translation, then 0x00; the numbers in decimal.
template <class Entree>
inline std::string enregistrer(const std::vector<Entree>& v) {
    std::string s;
    auto champ = [&](const std::string& t) {
        std::string sansNul;
        for (char c : t)
            if (c != '\0') sansNul += c;
        s += ecriture(sansNul);
        s += '\0';
    };
    for (const Entree& e : v) {
        champ(e.question);
        s += std::to_string(e.nbReponses) + '\0';
        s += std::to_string(e.codeJuste) + '\0';
        champ(e.image);
        champ(e.aide);
        for (int i = 0, k = champsReponses(e.nbReponses); i < k; ++i)
            champ(i < static_cast<int>(e.reponses.size()) ? e.reponses[static_cast<std::size_t>(i)] : std::string());
    }
    return s;
}

// What the rebuild copies of a question file: exactly the entries a load
// makes of a count of n (an entry cut by the end of the content included),
// the translated content up to their end written again, then a 0x00 for
// each field that the end left open, so that the copy loads as the same
// questions; and how many.
inline std::pair<std::string, std::int32_t> copieDansTout(std::string_view questions, std::int32_t n) {
    const std::string s = lecture(questions);
    std::size_t pos = 0;
    std::int32_t lues = 0;
    std::size_t ouverts = 0;
    auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (lues < n && pos < s.size()) {
        ouverts = 0;
        auto texte = [&] {
            const std::size_t z = s.find('\0', pos);
            if (z == std::string::npos) ++ouverts;
            pos = z == std::string::npos ? s.size() : z + 1;
        };
        // A number leaves its field open when nothing follows its digits.
        auto nombreLu = [&] {
            std::size_t p = pos;
            while (p < s.size() && blanc(s[p])) ++p;
            if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
            while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
            if (p == s.size()) ++ouverts;
            return nombre(s, pos);
        };
        texte();
        const std::int32_t nb = nombreLu();
        nombreLu();
        texte();
        texte();
        for (int i = 0, k = champsReponses(nb); i < k; ++i) texte();
        ++lues;
    }
    return {ecriture(std::string_view(s).substr(0, pos)) + std::string(ouverts, '\0'), lues};
}

}  // namespace reference

// ---------------------------------------------------------------------------
// The questions of the list as plain values, to compare two loads.
struct Fiche {
    std::int32_t nbReponses, codeJuste;
    std::string question, image, aide;
    std::vector<std::string> reponses;
    friend bool operator==(const Fiche&, const Fiche&) = default;
};

inline bool operator==(const Fiche& f, const reference::EntreeReference& e) {
    return f.nbReponses == e.nbReponses && f.codeJuste == e.codeJuste && f.question == e.question && f.image == e.image &&
           f.aide == e.aide && f.reponses == e.reponses;
}

inline bool memesEntrees(const std::vector<Fiche>& a, const std::vector<reference::EntreeReference>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

inline std::vector<Fiche> photographier() {
    std::vector<Fiche> v;
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q; ++i, q = q->suivante) {
        Fiche f{q->nbReponses, q->codeJuste, q->question.octets(), q->image.octets(), q->aide.octets(), {}};
        for (const Reponses* r = q->reponses; r; r = r->suivante) f.reponses.push_back(r->texte.octets());
        v.push_back(std::move(f));
    }
    return v;
}

// The list after a load: its invariants, nbQuestions equal to the records
// walked before the blank trailing record, both cursors on that record.
inline std::string verifierApresChargement(const char* quand) {
    const std::string l = verifierListe();
    if (!l.empty()) return std::string(quand) + " : verifierListe : " + l;
    std::int64_t fiches = 0;
    for (const Questions* q = &premiereQuestion; q != derniere; q = q->suivante) {
        if (!q || fiches > nbQuestions) return std::string(quand) + " : la chaîne ne mène pas à derniere";
        ++fiches;
    }
    if (fiches != nbQuestions)
        return std::string(quand) + " : " + std::to_string(fiches) + " fiches avant la fiche vierge, nbQuestions " +
               std::to_string(nbQuestions);
    if (derniere->suivante) return std::string(quand) + " : la fiche vierge a un successeur";
    if (courante != derniere) return std::string(quand) + " : courante n'est pas la fiche vierge";
    return {};
}

// Runs a check and leaves the program state clean whatever it returned.
template <class F>
std::string proprement(F&& f) {
    reinitialiserEtat();
    std::string r = f();
    reinitialiserEtat();
    return r;
}

// ---------------------------------------------------------------------------
// The question-file loader: the input is a count file and a question file
// (see couper). The load keeps the list invariants, never makes more records
// than the count, makes one when both promise one; a save of what was loaded
// loads back as the same questions and saves again as the same bytes; the
// combined questionnaire rebuilt from that save loads as the same questions.
inline std::string verifierChargeur(std::string_view entree) {
    return proprement([&]() -> std::string {
        const DeuxFichiers d = couper(entree);
        std::remove("dovNB2");
        if (d.premierExiste && !ecrireFichier("dovNB2", d.premier)) return "dovNB2 n'a pas pu être écrit";
        if (!ecrireFichier("dovQ2", d.second)) return "dovQ2 n'a pas pu être écrit";

        chargerQuestionnaire("dovNB2", "dovQ2");
        std::string e = verifierApresChargement("premier chargement");
        if (!e.empty()) return e;
        const std::int32_t annonce = d.premierExiste ? std::max<std::int32_t>(0, reference::nombre(d.premier)) : 0;
        if (nbQuestions > annonce)
            return "plus de fiches (" + std::to_string(nbQuestions) + ") que le compte (" + std::to_string(annonce) + ")";
        const bool contenu = !reference::lecture(d.second).empty();
        if (annonce > 0 && contenu && nbQuestions == 0) return "un compte positif et un contenu, mais aucune fiche";
        if (!contenu && nbQuestions != 0) return "des fiches sans contenu";
        const std::vector<reference::EntreeReference> attendu =
            reference::charger(d.premierExiste, d.premier, d.second);

        // Saved straight from the loaded bytes, before any text is read, then
        // through a small buffer emptied as it fills: the bytes of the
        // reference, whatever the storage.
        const std::string enregistre = octetsQuestions();
        if (enregistre != reference::enregistrer(attendu)) return "l'enregistrement diffère de la référence";
        {
            std::string tampon, morceaux;
            ecrireQuestions(tampon, [&](std::string_view o) { morceaux += o; }, 7);
            if (morceaux != enregistre) return "l'enregistrement par morceaux diffère";
            // What "Tout" copies of that save, made from the list.
            std::string pourTout;
            const std::int32_t n = ecrireQuestionsPourTout(tampon, [&](std::string_view o) { pourTout += o; }, 7);
            if (n != nbQuestions) return "ecrireQuestionsPourTout ne compte pas les entrées";
            if (pourTout != reference::ecriture(reference::lecture(enregistre)))
                return "ecrireQuestionsPourTout n'est pas l'enregistrement relu et réécrit";
        }
        const std::vector<Fiche> premier = photographier();
        if (!memesEntrees(premier, attendu)) return "le chargement diffère de la référence";
        if (octetsQuestions() != enregistre) return "l'enregistrement change quand les textes ont été lus";
        {
            const std::vector<FicheQuestion> valeurs = lireFiches("dovNB2", "dovQ2");
            if (valeurs.size() != attendu.size()) return "lireFiches ne lit pas autant d'entrées que le chargement";
            for (std::size_t i = 0; i < valeurs.size(); ++i) {
                const FicheQuestion& v = valeurs[i];
                const reference::EntreeReference& a = attendu[i];
                std::vector<std::string> r;
                for (const Texte& t : v.reponses) r.push_back(t.octets());
                if (v.nbReponses != a.nbReponses || v.codeJuste != a.codeJuste || v.question.octets() != a.question ||
                    v.image.octets() != a.image || v.aide.octets() != a.aide || r != a.reponses)
                    return "lireFiches diffère du chargement, entrée " + std::to_string(i + 1);
            }
        }

        // The combined questionnaire rebuilt from those very files: exactly
        // the entries loaded, read and written again.
        nbQuestionnaires = 2;
        if (!reconstruireTout().empty()) return "reconstruireTout a échoué";
        {
            const auto [copie, entieres] = reference::copieDansTout(d.second, annonce);
            if (lireFichier("dovQ1") != (d.premierExiste ? copie : std::string()))
                return "dovQ1 n'est pas la copie des entrées chargées";
            if (lireFichier("dovNB1") != octetsCompte(d.premierExiste ? entieres : 0))
                return "dovNB1 ne compte pas les entrées copiées";
        }
        nbQuestionnaires = 1;
        // The save, through the same group write as "Enregistrer sur Disque".
        const std::string compte1 = octetsCompte(nbQuestions);
        const std::string questions1 = octetsQuestions();
        {
            EcritureGroupee g;
            g.ajouter("dovNB3", compte1);
            g.ajouter("dovQ3", questions1);
            if (!g.valider().empty()) return "l'écriture de dovNB3 et dovQ3 a échoué";
        }
        if (lireFichier("dovQ3") != questions1 || lireFichier("dovNB3") != compte1)
            return "les fichiers écrits ne sont pas les octets de l'enregistrement";
        if (verifierListe() != "" || photographier() != premier) return "l'enregistrement a changé la liste";

        chargerQuestionnaire("dovNB3", "dovQ3");
        e = verifierApresChargement("second chargement");
        if (!e.empty()) return e;
        if (photographier() != premier) return "enregistrer puis recharger ne rend pas les mêmes questions";
        if (octetsCompte(nbQuestions) != compte1) return "le second compte diffère du premier";
        if (octetsQuestions() != questions1) return "le second enregistrement diffère du premier";
        if (lireNombreQuestions(3) != nbQuestions) return "lireNombreQuestions ne rend pas le compte enregistré";

        // Shuffled, then saved: each record's entry in its new place, whether
        // it still refers to the loaded bytes or not.
        chargerQuestionnaire("dovNB3", "dovQ3");
        {
            std::uint32_t etat = static_cast<std::uint32_t>(entree.size());
            Hasard h;
            h.secondes = [] { return std::int64_t{0}; };
            h.semer = [](unsigned) {};
            h.tirer = [&etat] {
                etat = etat * 1103515245u + 12345u;
                return static_cast<int>((etat >> 16) & 0x7FFF);
            };
            melangerQuestions(h);
        }
        if (const std::string l = verifierListe(); !l.empty()) return "après le mélange : " + l;
        {
            const std::string melange = octetsQuestions();
            if (melange != reference::enregistrer(photographier()))
                return "l'enregistrement après un mélange diffère de la référence";
        }

        // The combined questionnaire of a catalogue whose only entry is that
        // save.
        {
            FluxLecture f = FluxLecture::depuisOctets(questions1);
            if (passerEntrees(f, nbQuestions + 1) != nbQuestions || !f.fin())
                return "passerEntrees ne passe pas exactement les entrées enregistrées";
        }
        if (!ecrireFichier("dovNB2", compte1) || !ecrireFichier("dovQ2", questions1)) return "copie impossible";
        nbQuestionnaires = 2;
        if (!reconstruireTout().empty()) return "reconstruireTout a échoué";
        chargerQuestionnaire("dovNB1", "dovQ1");
        e = verifierApresChargement("chargement de Tout");
        if (!e.empty()) return e;
        if (photographier() != premier) return "Tout ne rend pas les questions de son entrée";
        return {};
    });
}

// ---------------------------------------------------------------------------
// The count-file reader: the whole input is a count file. Every reader of a
// count gives the reference value, and a load takes that many entries from a
// question file that holds enough.
inline std::string verifierCompte(std::string_view entree) {
    return proprement([&]() -> std::string {
        const std::int32_t attendu = reference::nombre(entree);
        if (!ecrireFichier("dovNB2", entree)) return "dovNB2 n'a pas pu être écrit";
        if (lireNombreQuestions(2) != attendu)
            return "lireNombreQuestions rend " + std::to_string(lireNombreQuestions(2)) + " au lieu de " +
                   std::to_string(attendu);
        FluxLecture m = FluxLecture::depuisOctets(entree);
        if (lireNombre(m) != attendu) return "lireNombre sur les octets en mémoire diffère";
        FluxLecture r = FluxLecture::depuisOctets(octetsCompte(attendu));
        if (lireNombre(r) != attendu || !r.fin()) return "octetsCompte ne se relit pas";

        constexpr std::int32_t kEntrees = 40;
        static const std::string questions = [] {
            viderListe();
            for (int i = 0; i < kEntrees; ++i) ajouterQuestion(1, "q", "V.bmp", " ", {"a", "b", "c"});
            std::string s = octetsQuestions();
            viderListe();
            return s;
        }();
        if (!ecrireFichier("dovQ2", questions)) return "dovQ2 n'a pas pu être écrit";
        chargerQuestionnaire("dovNB2", "dovQ2");
        const std::string e = verifierApresChargement("chargement");
        if (!e.empty()) return e;
        const std::int32_t prevu = std::min(std::max<std::int32_t>(attendu, 0), kEntrees);
        if (nbQuestions != prevu)
            return "chargement : " + std::to_string(nbQuestions) + " fiches au lieu de " + std::to_string(prevu);
        return {};
    });
}

// ---------------------------------------------------------------------------
// The catalogue reader, through a Test menu without windows.
using MenuFactice = MenuEnMemoire;

// Reads the catalogue in the current directory into a fresh menu; returns
// "" or what is wrong with the menu it built.
inline std::string lireDansMenu(MenuFactice& m) {
    reinitialiserEtat();
    menuTest = &m;
    itemsTest[0] = m.tout();
    lireCatalogue();
    menuTest = nullptr;
    if (m.nombreEntrees() > kMaxQuestionnaires) return "plus de 49 entrées";
    if (m.nombreEntrees() != nbQuestionnaires)
        return "le menu a " + std::to_string(m.nombreEntrees()) + " entrées, nbQuestionnaires " +
               std::to_string(nbQuestionnaires);
    if (m.titres().front() != "Tout") return "l'entrée 1 n'est pas Tout";
    for (int i = 1; i <= kMaxQuestionnaires; ++i) {
        EntreeTest* attendue = i <= m.nombreEntrees() ? m.entreeMenu(i) : nullptr;
        if (itemsTest[static_cast<std::size_t>(i - 1)] != attendue)
            return "la case " + std::to_string(i - 1) + " de itemsTest n'est pas l'entrée " + std::to_string(i);
    }
    return {};
}

// The input is "NbItem" and "Item" (see couper). The menu holds the count
// that "NbItem" gives, kept between 1 and 49, and the titles of "Item" in
// order; the catalogue written from that menu reads back as the same menu
// and writes again as the same bytes.
inline std::string verifierCatalogue(std::string_view entree) {
    return proprement([&]() -> std::string {
        const DeuxFichiers d = couper(entree);
        std::remove("NbItem");
        if (d.premierExiste && !ecrireFichier("NbItem", d.premier)) return "NbItem n'a pas pu être écrit";
        if (!ecrireFichier("Item", d.second)) return "Item n'a pas pu être écrit";

        MenuFactice m;
        std::string e = lireDansMenu(m);
        if (!e.empty()) return "première lecture : " + e;
        const std::int32_t attendu =
            d.premierExiste ? std::clamp<std::int32_t>(reference::nombre(d.premier), 1, kMaxQuestionnaires) : 1;
        if (nbQuestionnaires != attendu)
            return std::to_string(nbQuestionnaires) + " entrées au lieu de " + std::to_string(attendu);
        const std::vector<std::string> champs = reference::champs(reference::lecture(d.second));
        const std::vector<Texte> titres = m.titres();
        for (std::size_t i = 1; i < titres.size(); ++i) {
            const std::string prevu =
                i < champs.size() ? reference::enTampon(champs[i], reference::kTitreMax) : std::string();
            if (titres[i].octets() != prevu) return "le titre " + std::to_string(i + 1) + " n'est pas celui du fichier";
        }

        menuTest = &m;
        const std::string nbItem1 = octetsNbItem(), item1 = octetsItem();
        menuTest = nullptr;
        if (!ecrireFichier("NbItem", nbItem1) || !ecrireFichier("Item", item1)) return "réécriture impossible";
        MenuFactice relu;
        e = lireDansMenu(relu);
        if (!e.empty()) return "seconde lecture : " + e;
        if (relu.titres() != titres) return "le catalogue écrit ne se relit pas en le même menu";
        menuTest = &relu;
        const bool memes = octetsNbItem() == nbItem1 && octetsItem() == item1;
        menuTest = nullptr;
        if (!memes) return "la seconde écriture du catalogue diffère de la première";
        return {};
    });
}

// ---------------------------------------------------------------------------
// The stream translation and the field and number readers, over the input as
// bytes on disk.
// The byte work of the readers and writers on o, against the references.
inline std::string verifierOctets(std::string_view o) {
    std::string sansCR;
    for (char c : o)
        if (c != '\r') sansCR += c;
    const std::string avant = "avant";
    std::string s = avant;
    octets::relire(o, s);
    if (s != avant + reference::ecriture(sansCR)) return "relire diffère de la référence";
    s = avant;
    octets::reecrire(o, s);
    if (s != avant + reference::ecriture(reference::enTampon(sansCR))) return "reecrire diffère de la référence";
    s = avant;
    octets::versMemoire(o, s);
    if (s != avant + reference::enTampon(sansCR)) return "versMemoire diffère de la référence";
    if (octets::compter(o.data(), o.data() + o.size(), '\n') != static_cast<std::size_t>(std::count(o.begin(), o.end(), '\n')))
        return "compter diffère de la référence";
    // Translated towards the front of its own buffer.
    std::string tampon(37, 'x');
    tampon += o;
    tampon.resize(octets::traduireLecture(tampon.data(), tampon.data() + 37, o.size()));
    if (tampon != reference::lecture(o)) return "traduireLecture en place diffère de la référence";
    // The 0x00 of whole blocks of 64 bytes, up to one holding a 0x1A.
    std::vector<const char*> nuls(o.size() + 8);
    std::size_t n = 0;
    const char* const arret = octets::noterNuls(o.data(), o.data() + o.size(), nuls.data(), n);
    std::size_t blocs = 0;
    while ((blocs + 1) * 64 <= o.size() && o.substr(blocs * 64, 64).find('\x1A') == std::string_view::npos) ++blocs;
    if (arret != o.data() + blocs * 64) return "noterNuls ne s'arrête pas au bon bloc";
    std::vector<const char*> attendus;
    for (std::size_t i = 0; i < blocs * 64; ++i)
        if (o[i] == '\0') attendus.push_back(o.data() + i);
    if (n != attendus.size() || !std::equal(attendus.begin(), attendus.end(), nuls.begin())) return "noterNuls diffère";
    return {};
}

inline std::string verifierTraduction(std::string_view entree) {
    const std::string lu = traduireLecture(entree);
    if (lu != reference::lecture(entree)) return "traduireLecture diffère de la référence";
    FluxLecture f = FluxLecture::depuisOctets(entree);
    if (f.contenu() != lu) return "depuisOctets ne lit pas ce que traduireLecture rend";

    std::string ecrit = "avant";
    traduireEcriture(entree, ecrit);
    if (ecrit != "avant" + reference::ecriture(entree)) return "traduireEcriture diffère de la référence";
    if (traduireLecture(std::string_view(ecrit).substr(5)) != lu) return "écrire puis lire ne rend pas la lecture";

    // Fields: lireTexte takes them one by one, LF stored as CR CR LF.
    const std::vector<std::string> champs = reference::champs(lu);
    std::size_t i = 0;
    Texte tampon("reste d'avant");
    while (!f.fin()) {
        const std::size_t avant = f.position();
        lireTexte(f, tampon);
        if (f.position() <= avant) return "lireTexte n'avance pas";
        if (i >= champs.size()) return "lireTexte lit plus de champs qu'il n'y en a";
        if (tampon.octets() != reference::enTampon(champs[i])) return "le champ " + std::to_string(i + 1) + " diffère";
        ++i;
    }
    if (i != champs.size()) return "lireTexte lit moins de champs qu'il n'y en a";
    lireTexte(f, tampon);
    if (!tampon.empty()) return "un champ lu à la fin n'est pas vide";

    // Numbers, one after the other from the start.
    f.revenirA(0);
    std::size_t pos = 0;
    for (int n = 0; !f.fin(); ++n) {
        if (n > static_cast<int>(lu.size())) return "lireNombre n'avance pas";
        const std::int32_t attendu = reference::nombre(lu, pos);
        if (lireNombre(f) != attendu) return "lireNombre diffère de la référence";
        if (f.position() != pos) return "lireNombre ne consomme pas ce que la référence consomme";
    }

    // A text written as a field reads back as one field, without its 0x00s.
    FluxEcriture w;
    w.ecrireChamp(Texte(entree));
    std::string sansNul;
    for (char c : entree)
        if (c != '\0') sansNul += c;
    if (w.surDisque() != reference::ecriture(sansNul) + '\0') return "ecrireChamp diffère de la référence";
    FluxLecture relu = FluxLecture::depuisOctets(w.surDisque());
    lireTexte(relu, tampon);
    const std::vector<std::string> attendu = reference::champs(reference::lecture(sansNul));
    if (tampon.octets() != (attendu.empty() ? std::string() : reference::enTampon(attendu[0])))
        return "un champ écrit ne se relit pas";

    // From every alignment of the processor's blocks.
    for (std::size_t k = 0; k <= std::min<std::size_t>(entree.size(), 16); ++k)
        if (const std::string o = verifierOctets(entree.substr(k)); !o.empty())
            return o + " (à partir de l'octet " + std::to_string(k) + ")";

    // Windows-1252 through UTF-8 and back.
    const Texte t(entree);
    if (Texte::depuisUtf8(t.enUtf8()) != t) return "Windows-1252 -> UTF-8 -> Windows-1252 ne rend pas les octets";
    return {};
}

// ---------------------------------------------------------------------------
// A whole hostile folder, then every operation over it: start-up (which
// finishes or drops what an interrupted operation seems to have left), a
// load of each entry, a save, a move up, a deletion, each followed by a fresh
// start. The input is a list of files: one byte (low 4 bits: which name of
// kNomsDossier; high 4 bits: 0 a regular file, 1 a folder, 2 a FIFO, 3 a link
// to /dev/zero, 4 a missing file, 5 a link to a file outside the folder, 6 a
// link to a folder outside, 7 a link to a file of the folder, "NbItem"),
// two bytes of length (little-endian), the
// bytes. What must hold: the list keeps its invariants after every load; the
// menu shows at most 49 entries, each in its slot; an operation that says it
// is done leaves a folder whose "Tout" holds exactly the questions of the
// entries it combines (when they all load without a word); after any fresh
// start nothing of an operation is left; nothing outside the folder is ever
// written, renamed or removed, and no file outside is read into the
// catalogue (its bytes never reach "Tout").
inline const char* const kNomsDossier[16] = {"NbItem", "Item", "dovNB1", "dovQ1", "dovNB2", "dovQ2", "dovNB3", "dovQ3",
                                             "dovNB4", "dovQ4", "dov.journal", "dov.annulation",
                                             "dovQ2.dov-1-0123456789ab.n", "dovQ2.dov-1-0123456789ab.a",
                                             "supprimes", "dov.verrou"};

struct FichierDossier {
    int nom;
    int genre;
    std::string octets;
};

inline std::string enEntreeDossier(const std::vector<FichierDossier>& f) {
    std::string s;
    for (const FichierDossier& x : f) {
        s += static_cast<char>((x.genre << 4) | x.nom);
        const std::size_t n = std::min<std::size_t>(x.octets.size(), 65535);
        s += static_cast<char>(n & 0xFF);
        s += static_cast<char>(n >> 8);
        s += x.octets.substr(0, n);
    }
    return s;
}

inline void viderDossierCourant() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) std::filesystem::remove_all(e.path(), ec);
}

// The question of the file outside the folder, which no entry may load.
inline std::string& marqueDehors() {
    static std::string m;
    return m;
}

// The fresh start's view: each entry loaded, messages counted.
struct VueDossier {
    std::vector<Texte> titres;
    std::vector<std::vector<Fiche>> entrees;
    bool sansMessage = true;
};

inline std::string demarrerEtLire(VueDossier& v) {
    reinitialiserEtat();
    MenuFactice m;
    menuTest = &m;
    itemsTest[0] = m.tout();
    const Avis debut = lireCatalogue();
    std::string e = [&]() -> std::string {
        if (m.nombreEntrees() != nbQuestionnaires || nbQuestionnaires > kMaxQuestionnaires || nbQuestionnaires < 1)
            return "menu de " + std::to_string(m.nombreEntrees()) + " entrées pour nbQuestionnaires " +
                   std::to_string(nbQuestionnaires);
        for (int i = 1; i <= nbQuestionnaires; ++i)
            if (itemsTest[static_cast<std::size_t>(i - 1)] != m.entreeMenu(i)) return "itemsTest ne suit pas le menu";
        v.titres = m.titres();
        for (int k = 1; k <= nbQuestionnaires; ++k) {
            const Avis a = chargerQuestionnaire(nomCompte(k), nomQuestions(k));
            if (!a.empty()) v.sansMessage = false;
            const std::string l = verifierApresChargement("chargement");
            if (!l.empty()) return l;
            v.entrees.push_back(photographier());
            for (const Fiche& f : v.entrees.back())
                if (f.question == marqueDehors()) return "un fichier hors du dossier est lu dans l'entrée " + std::to_string(k);
        }
        return {};
    }();
    for (const Texte& t : debut) (void)t;
    viderListe();
    reinitialiserEtat();
    menuTest = nullptr;
    if (!e.empty()) return e;
    // Nothing of an operation stays after a start in a folder it can write
    // and lock (a folder, a FIFO or a link under the lock's name is set
    // aside first).
    std::error_code ec;
    for (const std::string& d : {std::string("."), std::string("supprimes")})
        for (const auto& f : std::filesystem::directory_iterator(d, ec)) {
            const std::string n = f.path().filename().string();
            if (journal::estNomDOperation(n) && f.is_regular_file(ec)) return "reste d'une opération : " + n;
        }
    return {};
}

inline std::string toutReunit(const VueDossier& v) {
    if (!v.sansMessage || v.entrees.empty()) return {};
    std::vector<Fiche> somme;
    for (std::size_t i = 1; i < v.entrees.size(); ++i) somme.insert(somme.end(), v.entrees[i].begin(), v.entrees[i].end());
    return somme == v.entrees[0] ? std::string() : "Tout ne réunit pas exactement ses entrées";
}

inline std::string verifierDossier(std::string_view entree) {
    viderDossierCourant();
    // Outside the folder, a file and a folder that nothing may touch, the
    // file in the shape of a count file and of a question file: a catalogue
    // that reads it shows its mark.
    const std::string id = systeme::identifiantUnique();
    const std::string temoin = std::filesystem::absolute("../dov-temoin-" + id).string();
    const std::string dehors = std::filesystem::absolute("../dov-dehors-" + id).string();
    marqueDehors() = "DEHORS-" + id;
    const std::string octetsTemoin = marqueDehors() + std::string("\0" "2\0" "1\0" "V.bmp\0" " \0" "a\0" "b\0", 17);
    ecrireFichier(temoin.c_str(), octetsTemoin);
    {
        std::error_code ec;
        std::filesystem::create_directory(dehors, ec);
        ecrireFichier((dehors + "/intact").c_str(), octetsTemoin);
    }
    auto dehorsIntact = [&] {
        std::error_code ec;
        int n = 0;
        for (const auto& f : std::filesystem::directory_iterator(dehors, ec)) {
            (void)f;
            ++n;
        }
        return n == 1 && lireFichier((dehors + "/intact").c_str()) == octetsTemoin && lireFichier(temoin.c_str()) == octetsTemoin;
    };
    while (entree.size() >= 3) {
        const unsigned char tete = static_cast<unsigned char>(entree[0]);
        const std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(entree[1]) | (static_cast<unsigned char>(entree[2]) << 8), entree.size() - 3);
        const std::string octets(entree.substr(3, n));
        entree.remove_prefix(3 + n);
        const char* nom = kNomsDossier[tete & 15];
        std::error_code ec;
        std::filesystem::remove_all(nom, ec);
        switch (tete >> 4) {
            case 1: std::filesystem::create_directory(nom, ec); break;
            case 2:
#ifndef _WIN32
                ::mkfifo(nom, 0644);
#endif
                break;
            case 3: std::filesystem::create_symlink("/dev/zero", nom, ec); break;
            case 4: break;
            case 5: std::filesystem::create_symlink(temoin, nom, ec); break;
            case 6: std::filesystem::create_directory_symlink(dehors, nom, ec); break;
            case 7: std::filesystem::create_symlink("NbItem", nom, ec); break;
            default: ecrireFichier(nom, octets); break;
        }
    }
    auto operation = [&](const char* quoi, auto&& faire) -> std::string {
        reinitialiserEtat();
        MenuFactice m;
        menuTest = &m;
        itemsTest[0] = m.tout();
        lireCatalogue();
        const bool fait = faire();
        viderListe();
        reinitialiserEtat();
        menuTest = nullptr;
        VueDossier v;
        std::string e = demarrerEtLire(v);
        if (e.empty() && fait) e = toutReunit(v);
        return e.empty() ? std::string() : std::string(quoi) + " : " + e;
    };
    std::string e = proprement([&] {
        VueDossier v;
        std::string r = demarrerEtLire(v);
        if (!r.empty()) return "démarrage : " + r;
        if (!(r = operation("enregistrement", [] {
                  if (nbQuestionnaires < 2) return false;
                  composerNoms(2);
                  questionnaireCourant = 2;
                  chargerQuestionnaire(nomNB, nomQ);
                  ajouterQuestion(1, "ajoutée", "V.bmp", " ", {"a", "b"});
                  bool fait = false;
                  enregistrerQuestionnaire(&fait);
                  return fait;
              })).empty())
            return r;
        if (!(r = operation("déplacement", [] {
                  if (nbQuestionnaires < 3) return false;
                  composerNoms(3);
                  questionnaireCourant = 3;
                  echangerQuestionnaires(3, 2);
                  // A move leaves "Tout" in its former order.
                  return false;
              })).empty())
            return r;
        if (!(r = operation("suppression", [] {
                  if (nbQuestionnaires < 2) return false;
                  composerNoms(2);
                  questionnaireCourant = 2;
                  chargerQuestionnaire(nomNB, nomQ);
                  bool fait = false;
                  supprimerQuestionnaire(2, &fait);
                  return fait;
              })).empty())
            return r;
        return std::string();
    });
    if (e.empty() && !dehorsIntact()) e = "un fichier hors du dossier a changé";
    std::remove(temoin.c_str());
    {
        std::error_code ec;
        std::filesystem::remove_all(dehors, ec);
    }
    viderDossierCourant();
    return e;
}

}  // namespace dov::fuzz
