// A spreadsheet of questions, in the CSV form of the results files (UTF-8
// with a byte-order mark, ";" between fields, quotes where a field needs
// them, an apostrophe before what a spreadsheet would run as a formula): a
// header row, then a row per question.
#include <QFileInfo>

#include "echange/collecte.h"
#include "echange/commun.h"
#include "echange/textes.h"
#include "resultats/csv.h"

namespace dov::echange {

namespace {

// The columns, in order.
enum Colonne { kQuestion = 0, kReponse1 = 1, kJustes = 6, kImage = 7, kAide = 8, kQuestionnaire = 9, kColonnes = 10 };

std::vector<std::string> entete() {
    return {"Question",      "Réponse 1",      "Réponse 2", "Réponse 3", "Réponse 4",
            "Réponse 5",     "Réponses justes", "Image",     "Aide",      "Questionnaire"};
}

// A text of the catalogue as a field: UTF-8, its line breaks as LF.
std::string champ(const Texte& t) { return lignes(t).join(QLatin1Char('\n')).toUtf8().toStdString(); }

}  // namespace

Exportation exporterTableur(const std::vector<QuestionnaireExporte>& questionnaires) {
    Exportation r;
    std::string csv(resultats::kBom);
    csv += resultats::ligneCsv(entete());
    for (const QuestionnaireExporte& qe : questionnaires) {
        for (const QuestionEcrite& q : questionsAEcrire(qe, nullptr, r)) {
            std::vector<std::string> ligne(kColonnes);
            ligne[kQuestion] = champ(q.fiche->question);
            std::string justes;
            for (std::size_t i = 0; i < q.reponses.size(); ++i) {
                ligne[kReponse1 + i] = champ(*q.reponses[i]);
                if (q.fractions[i] > 0) justes += (justes.empty() ? "" : " ") + std::to_string(i + 1);
            }
            ligne[kJustes] = justes;
            ligne[kImage] = champ(q.nomImage);
            ligne[kAide] = champ(aideExportee(q.fiche->aide));
            ligne[kQuestionnaire] = champ(qe.titre);
            csv += resultats::ligneCsv(ligne);
        }
    }
    r.octets = std::move(csv);
    return r;
}

namespace {

QString texteDe(const std::string& utf8) { return depuisUtf8(utf8); }

// The numbers of the right answers: 1 to 5 or A to E, parted by blanks,
// commas, "+", "/" or "et". Empty when one cannot be read; raison says why.
std::vector<int> lireJustes(const QString& s, QString& raison) {
    std::vector<int> r;
    QString t = s;
    for (QChar& c : t) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(static_cast<char16_t>(c.unicode() - 32));
        if (c == QLatin1Char(',') || c == QLatin1Char('+') || c == QLatin1Char('/') || c == QLatin1Char(';') ||
            c == QLatin1Char('-') || c == QLatin1Char('.'))
            c = QLatin1Char(' ');
    }
    for (const QString& mot : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (mot == QLatin1String("ET")) continue;
        int n = 0;
        if (mot.size() == 1 && mot[0] >= QLatin1Char('1') && mot[0] <= QLatin1Char('5')) n = mot[0].unicode() - '0';
        else if (mot.size() == 1 && mot[0] >= QLatin1Char('A') && mot[0] <= QLatin1Char('E')) n = mot[0].unicode() - 'A' + 1;
        if (n == 0) {
            raison = QStringLiteral("sa colonne « Réponses justes » (« %1 ») doit donner les numéros des réponses "
                                    "justes, de 1 à 5 (par exemple « 1 3 »)")
                         .arg(s.simplified());
            return {};
        }
        r.push_back(n);
    }
    if (r.empty()) raison = QStringLiteral("sa colonne « Réponses justes » est vide : aucune réponse n'est juste");
    return r;
}

// The header's first field, in any case (ASCII letters only: what a
// spreadsheet's capitals give).
bool enTete(const QString& s) {
    if (s.size() != 8) return false;
    for (qsizetype i = 0; i < 8; ++i) {
        const char16_t c = s[i].unicode();
        if ((c | 0x20) != static_cast<char16_t>("question"[i])) return false;
    }
    return true;
}

}  // namespace

Importation importerTableur(std::string_view octets, const Texte& nomFichier) {
    if (octets.size() > kTailleFichierMax) return Collecte::illisible(messageTropGrand(nomFichier));
    if (octets.substr(0, 3) == resultats::kBom) octets.remove_prefix(3);
    // A file saved in the Windows code page reads as well.
    const std::string texte = resultats::enUtf8Valide(octets);
    Collecte c(nomFichier, "Ligne");
    const std::size_t n = texte.size();
    int numero = 0;
    for (std::size_t p = 0; p < n;) {
        const resultats::Enregistrement e = resultats::lireEnregistrement(texte, p, n);
        ++numero;
        const std::size_t suite = e.fin > p ? e.fin : resultats::finDeLigne(texte, p);
        // A record cut inside a line goes on after that line.
        p = e.malForme && suite < n && texte[suite - 1] != '\n' && texte[suite - 1] != '\r'
                ? resultats::finDeLigne(texte, suite)
                : suite;
        std::vector<QString> champs;
        for (const std::string& f : e.champs) champs.push_back(texteDe(f));
        champs.resize(std::max<std::size_t>(champs.size(), kColonnes));
        const QString question = nettoyer(champs[kQuestion], false);
        if (e.malForme) {
            c.refuser(numero, question, QStringLiteral("un guillemet y est ouvert sans être fermé, ou suivi d'autre "
                                                       "chose que « ; »"));
            continue;
        }
        bool vide = true;
        for (const QString& f : champs) vide = vide && nettoyer(f, true).isEmpty();
        if (vide) continue;
        if (numero == 1 && enTete(nettoyer(champs[kQuestion], true))) continue;
        if (e.champs.size() == 1 && champs[kQuestion].contains(QLatin1Char(','))) {
            c.refuser(numero, question, QStringLiteral("elle n'a qu'une colonne : le fichier doit être enregistré avec "
                                                       "« ; » entre les colonnes"));
            continue;
        }
        if (nettoyer(question, true).isEmpty()) {
            c.refuser(numero, question, QStringLiteral("sa colonne « Question » est vide"));
            continue;
        }
        QString raison;
        const std::vector<int> justes = lireJustes(champs[kJustes], raison);
        if (justes.empty()) {
            c.refuser(numero, question, raison);
            continue;
        }
        std::vector<ReponseLue> reponses;
        for (int i = 0; i < 5; ++i) reponses.push_back({champs[kReponse1 + static_cast<std::size_t>(i)], 0});
        // The answers up to the last one filled in.
        while (!reponses.empty() && nettoyer(reponses.back().texte, true).isEmpty()) reponses.pop_back();
        bool bon = true;
        for (int j : justes) {
            if (static_cast<std::size_t>(j) > reponses.size() ||
                nettoyer(reponses[static_cast<std::size_t>(j) - 1].texte, true).isEmpty()) {
                c.refuser(numero, question,
                          QStringLiteral("sa réponse %1 est dite juste, mais sa colonne « Réponse %1 » est vide").arg(j));
                bon = false;
                break;
            }
            reponses[static_cast<std::size_t>(j) - 1].fraction = 1;
        }
        if (!bon) continue;
        // The right answers share the full grade, as the platform's would.
        double justesDistinctes = 0;
        for (const ReponseLue& r : reponses) justesDistinctes += r.fraction;
        for (ReponseLue& r : reponses) r.fraction *= 100 / justesDistinctes;
        QStringList notes;
        if (e.champs.size() > kColonnes) {
            bool autres = false;
            for (std::size_t k = kColonnes; k < e.champs.size(); ++k) autres = autres || !nettoyer(champs[k], true).isEmpty();
            if (autres) notes += QStringLiteral("ses colonnes après « Questionnaire » ne sont pas lues");
        }
        c.categorie(nettoyer(champs[kQuestionnaire], true));
        c.question(numero, question, nettoyer(champs[kAide], false), reponses, std::nullopt,
                   nettoyer(champs[kImage], true), notes);
    }
    return c.fin();
}

}  // namespace dov::echange
