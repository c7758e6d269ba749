#pragma once
// What the fuzz targets of the exchange readers check, shared with the test
// that replays their inputs (tests/echange/rejeu_test.cpp). Each check reads
// one file of a format, works in the current working directory (an import
// writes a catalogue there) and returns "" when every invariant holds, or a
// description of the first one broken.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "echange/echange.h"
#include "echange/importation.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/menu_memoire.h"

namespace dov::fuzz {

// A question as a DOV question must be: 2 to 5 answers, as many texts, a key
// of 0s and 1s for those answers only, no NUL and no lone CR in a text.
inline std::string verifierFiche(const FicheQuestion& f) {
    if (f.nbReponses < 2 || f.nbReponses > 5) return "nombre de réponses " + std::to_string(f.nbReponses);
    if (f.reponses.size() != static_cast<std::size_t>(f.nbReponses)) return "réponses et nombre diffèrent";
    std::int32_t borne = 1;
    for (int i = 0; i < f.nbReponses; ++i) borne *= 10;
    if (f.codeJuste < 0 || f.codeJuste >= borne) return "clé hors des réponses : " + std::to_string(f.codeJuste);
    for (std::int32_t k = f.codeJuste; k > 0; k /= 10)
        if (k % 10 > 1) return "clé qui n'est pas de 0 et de 1";
    std::vector<const Texte*> textes{&f.question, &f.aide, &f.image};
    for (const Texte& r : f.reponses) textes.push_back(&r);
    for (const Texte* t : textes) {
        const std::string& s = t->octets();
        if (s.find('\0') != std::string::npos) return "un texte contient un NUL";
        // A line break is CR LF (CR CR LF once through a question file).
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '\r') continue;
            std::size_t j = i;
            while (j < s.size() && s[j] == '\r') ++j;
            if (j >= s.size() || s[j] != '\n') return "un CR sans LF dans un texte";
            i = j;
        }
    }
    return {};
}

inline std::string verifierImportation(const echange::Importation& imp) {
    if (!imp.lisible) {
        if (!imp.questionnaires.empty()) return "un fichier illisible donne des questionnaires";
        if (imp.rapport.empty()) return "un fichier illisible sans rapport";
        return {};
    }
    for (const echange::QuestionnaireLu& q : imp.questionnaires) {
        if (q.questions.empty()) return "un questionnaire sans question";
        if (q.titre.empty()) return "un questionnaire sans titre";
        for (const echange::QuestionLue& l : q.questions) {
            if (std::string e = verifierFiche(l.fiche); !e.empty()) return e;
            if (l.image) {
                const bmp::Image& i = l.image->pixels();
                if (i.largeur < 1 || i.hauteur < 1 ||
                    i.pixels.size() != static_cast<std::size_t>(i.largeur) * static_cast<std::size_t>(i.hauteur))
                    return "une image mal formée";
            }
        }
    }
    return {};
}

// The questions of an import in order, for comparing two imports.
inline std::vector<FicheQuestion> fichesDe(const echange::Importation& imp) {
    std::vector<FicheQuestion> r;
    for (const echange::QuestionnaireLu& q : imp.questionnaires)
        for (const echange::QuestionLue& l : q.questions) {
            FicheQuestion f = l.fiche;
            f.image = Texte();
            // A help text of blanks alone is no help: it goes out empty.
            bool blanc = true;
            for (unsigned char c : f.aide.octets()) blanc = blanc && (c == ' ' || c == '\r' || c == '\n' || c == '\t');
            if (blanc) f.aide = Texte();
            r.push_back(std::move(f));
        }
    return r;
}

inline void viderDossier() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) std::filesystem::remove_all(e.path(), ec);
}

// One file of the format: what is read is well formed; written out again
// and read back it gives the same questions (less those the format cannot
// hold); imported into an empty catalogue it is what the catalogue's files
// hold afterwards, and "Tout" counts it.
inline std::string verifierEchange(std::string_view entree, echange::Format format) {
    const Texte nom = format == echange::Format::Gift ? "f.gift" : "f.xml";
    const echange::Importation imp =
        format == echange::Format::Gift ? echange::importerGift(entree, nom) : echange::importerMoodle(entree, nom);
    if (std::string e = verifierImportation(imp); !e.empty()) return "première lecture : " + e;
    if (!imp.lisible) return {};

    std::vector<echange::QuestionnaireExporte> sortie;
    for (const echange::QuestionnaireLu& q : imp.questionnaires) {
        echange::QuestionnaireExporte s{q.titre, {}};
        for (const echange::QuestionLue& l : q.questions) {
            FicheQuestion f = l.fiche;
            f.image = "V.bmp";
            s.questions.push_back(std::move(f));
        }
        sortie.push_back(std::move(s));
    }
    const echange::Exportation e =
        echange::exporter(format, sortie, [](const Texte&) { return std::optional<std::string>(); });
    const echange::Importation relu =
        format == echange::Format::Gift ? echange::importerGift(e.octets, nom) : echange::importerMoodle(e.octets, nom);
    if (!relu.lisible) return "ce qui est écrit ne se relit pas : " + (relu.rapport.empty() ? std::string() : relu.rapport[0].enUtf8());
    std::vector<FicheQuestion> attendues;
    for (const FicheQuestion& f : fichesDe(imp))
        if (echange::problemeExport(f).empty()) attendues.push_back(f);
    const std::vector<FicheQuestion> relues = fichesDe(relu);
    if (relues.size() != attendues.size()) return "écrit puis relu, le nombre de questions change";
    for (std::size_t i = 0; i < relues.size(); ++i)
        if (!(relues[i] == attendues[i]))
            return "écrite puis relue, la question " + std::to_string(i + 1) + " change : « " +
                   attendues[i].question.enUtf8() + " » devient « " + relues[i].question.enUtf8() + " »";

    // Into an empty catalogue.
    viderDossier();
    reinitialiserEtat();
    MenuEnMemoire menu;
    menuTest = &menu;
    itemsTest[0] = menu.tout();
    const echange::RapportImport r = echange::importerDansCatalogue(imp, {});
    std::string erreur;
    std::int32_t total = 0;
    if (r.reussi != !imp.questionnaires.empty()) erreur = "l'import réussit ou échoue à tort";
    for (std::size_t k = 0; erreur.empty() && k < imp.questionnaires.size() && k + 2 <= 49; ++k) {
        const std::vector<FicheQuestion> f = lireFiches(nomCompte(static_cast<int>(k) + 2), nomQuestions(static_cast<int>(k) + 2));
        total += static_cast<std::int32_t>(f.size());
        if (f.size() != imp.questionnaires[k].questions.size()) erreur = "le catalogue n'a pas les questions importées";
        for (const FicheQuestion& x : f)
            if (erreur.empty()) erreur = verifierFiche(x);
    }
    if (erreur.empty() && lireNombreQuestions(1) != total) erreur = "« Tout » ne compte pas les questions importées";
    if (erreur.empty() && menu.nombreEntrees() != nbQuestionnaires) erreur = "le menu et le catalogue diffèrent";
    menuTest = nullptr;
    reinitialiserEtat();
    viderDossier();
    return erreur;
}

}  // namespace dov::fuzz
