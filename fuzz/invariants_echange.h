#pragma once
// What the fuzz targets of the exchange readers check, shared with the test
// that replays their inputs (tests/echange/rejeu_test.cpp). Each check reads
// one file of a format, works in the current working directory (an import
// writes a catalogue there) and returns "" when every invariant holds, or a
// description of the first one broken.
#include <filesystem>
#include <map>
#include <set>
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
#include "references_echange.h"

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

inline Texte nomDeFichier(echange::Format format) {
    switch (format) {
        case echange::Format::Gift: return "f.gift";
        case echange::Format::Tableur: return "f.csv";
        case echange::Format::Aiken: return "f.aiken";
        case echange::Format::MoodleXml: break;
    }
    return "f.xml";
}

inline echange::Importation lire(echange::Format format, std::string_view octets) {
    const Texte nom = nomDeFichier(format);
    switch (format) {
        case echange::Format::Gift: return echange::importerGift(octets, nom);
        case echange::Format::Tableur: return echange::importerTableur(octets, nom);
        case echange::Format::Aiken: return echange::importerAiken(octets, nom);
        case echange::Format::MoodleXml: break;
    }
    return echange::importerMoodle(octets, nom);
}

// The import compared with the reference reader's, questionnaire by
// questionnaire (each named as the reference names its group): the same
// questions in the same order, each with the same texts and key; a report
// line at least for each question the reference leaves out.
inline std::string comparerALaReference(const echange::Importation& imp, const std::vector<reference::Question>& ref,
                                        int refusees) {
    std::map<std::string, std::vector<const reference::Question*>> attendus;
    for (const reference::Question& q : ref) attendus[q.groupe].push_back(&q);
    std::map<std::string, std::vector<const echange::QuestionLue*>> lus;
    for (const echange::QuestionnaireLu& q : imp.questionnaires) {
        std::string groupe = reference::titre(q.titre.enUtf8());
        if (groupe == "f") groupe.clear();
        for (const echange::QuestionLue& l : q.questions) lus[groupe].push_back(&l);
    }
    // One question of the import against one of the reference: "" when they
    // agree. A question the reference does not judge (HTML it would have to
    // render) matches any, and may be missing.
    auto difference = [](const echange::QuestionLue& l, const reference::Question& a) -> std::string {
        const FicheQuestion& f = l.fiche;
        if (a.texte != reference::kNonJuge && reference::comparable(f.question.enUtf8()) != a.texte)
            return "texte « " + f.question.enUtf8() + " », la référence lit « " + a.texte + " »";
        if (!a.codeConnu) return {};
        if (f.codeJuste != a.code)
            return "clé " + std::to_string(f.codeJuste) + ", la référence lit " + std::to_string(a.code);
        if (f.reponses.size() != a.reponses.size()) return "pas le nombre de réponses de la référence";
        for (std::size_t k = 0; k < a.reponses.size(); ++k)
            if (reference::comparable(f.reponses[k].enUtf8()) != a.reponses[k])
                return "réponse « " + f.reponses[k].enUtf8() + " », la référence lit « " + a.reponses[k] + " »";
        if (l.melangerReponses != a.melange)
            return std::string(l.melangerReponses ? "réponses mélangées" : "réponses dans l'ordre") +
                   ", la référence lit le contraire";
        return {};
    };
    auto certaine = [](const reference::Question& a) { return a.texte != reference::kNonJuge || a.codeConnu; };
    std::set<std::string> groupes;
    for (const auto& [g, q] : attendus) groupes.insert(g);
    for (const auto& [g, q] : lus) groupes.insert(g);
    for (const std::string& groupe : groupes) {
        static const std::vector<const reference::Question*> aucune;
        static const std::vector<const echange::QuestionLue*> aucun;
        const auto& a = attendus.count(groupe) ? attendus.at(groupe) : aucune;
        const auto& l = lus.count(groupe) ? lus.at(groupe) : aucun;
        // The questions in order, those not judged free to be missing.
        const std::size_t n = l.size(), m = a.size();
        std::vector<std::vector<char>> accord(n + 1, std::vector<char>(m + 1, 0));
        accord[n][m] = 1;
        for (std::size_t j = m; j-- > 0;) accord[n][j] = accord[n][j + 1] && !certaine(*a[j]);
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;) {
                const bool egal = difference(*l[i], *a[j]).empty() && accord[i + 1][j + 1];
                accord[i][j] = egal || (!certaine(*a[j]) && accord[i][j + 1]);
            }
        if (accord[0][0]) continue;
        std::string detail;
        for (std::size_t i = 0; i < std::min(n, m) && detail.empty(); ++i) {
            const std::string d = difference(*l[i], *a[i]);
            if (!d.empty()) detail = " ; question " + std::to_string(i + 1) + " : " + d;
        }
        if (n == 0) {
            detail += " ; l'import a :";
            for (const auto& [g, f] : lus) detail += " « " + g + " » (" + std::to_string(f.size()) + ")";
        }
        return "« " + groupe + " » : " + std::to_string(n) + " questions, la référence en lit " + std::to_string(m) + detail;
    }
    if (static_cast<int>(imp.rapport.size()) < refusees)
        return "la référence laisse de côté " + std::to_string(refusees) + " questions, le rapport a " +
               std::to_string(imp.rapport.size()) + " lignes";
    return {};
}

// What the format's reference reader says of the file, when the format has
// one here; "" when it agrees.
inline std::string verifierReference(echange::Format format, std::string_view entree, const echange::Importation& imp) {
    int refusees = 0;
    switch (format) {
        case echange::Format::Aiken: return comparerALaReference(imp, reference::aiken(entree, &refusees), refusees);
        case echange::Format::Tableur:
            return comparerALaReference(imp, reference::tableur(entree, "f", &refusees), refusees);
        case echange::Format::Gift: return comparerALaReference(imp, reference::gift(entree, &refusees), refusees);
        case echange::Format::MoodleXml: {
            bool lisible = true;
            const std::vector<reference::Question> ref = reference::moodleXml(entree, &refusees, &lisible);
            // The reference reads only plain XML (no DOCTYPE): what it
            // cannot read, it does not judge.
            if (!lisible) return {};
            if (!imp.lisible) return "la référence lit un fichier que l'import dit illisible";
            return comparerALaReference(imp, ref, refusees);
        }
    }
    return {};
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
    const echange::Importation imp = lire(format, entree);
    if (std::string e = verifierImportation(imp); !e.empty()) return "première lecture : " + e;
    if (std::string e = verifierReference(format, entree, imp); !e.empty()) return "référence : " + e;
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
    const echange::Importation relu = lire(format, e.octets);
    if (!relu.lisible) return "ce qui est écrit ne se relit pas : " + (relu.rapport.empty() ? std::string() : relu.rapport[0].enUtf8());
    std::vector<FicheQuestion> attendues;
    for (const FicheQuestion& f : fichesDe(imp)) {
        if (!echange::problemeExport(f).empty()) continue;
        // Aiken holds the questions with one right answer, whose text on
        // one line (its line breaks as blanks, its ends without blanks)
        // reads as a question: at least two bytes, not an answer line, not
        // the answer's line.
        if (format == echange::Format::Aiken) {
            int justes = 0;
            for (std::int32_t k = f.codeJuste; k > 0; k /= 10) justes += k % 10;
            if (justes != 1) continue;
            std::string l;
            for (char c : f.question.enUtf8()) l += (c == '\r' || c == '\n') ? ' ' : c;
            l = reference::rognerPhp(l);
            if (l.size() < 2 || l.compare(0, 7, "ANSWER:") == 0) continue;
            if (l.size() >= 3 && l[0] >= 'A' && l[0] <= 'Z' && (l[1] == '.' || l[1] == ')') && (l[2] == ' ' || l[2] == '\t'))
                continue;
        }
        attendues.push_back(f);
    }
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
    // Nothing to import: a report says so, and the folder stays empty.
    if (erreur.empty() && !r.reussi) {
        if (r.lignes.empty()) erreur = "un import sans rien d'importable ne dit rien";
        std::error_code ec;
        if (std::filesystem::directory_iterator(".", ec) != std::filesystem::directory_iterator())
            erreur = "un import qui ne fait rien écrit dans le dossier";
    }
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
