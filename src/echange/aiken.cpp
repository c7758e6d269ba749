// The Aiken format of the platforms: a question on one line, its answers on
// the lines after it, each a capital letter, "." or ")" and a blank before
// its text, then "ANSWER: " and the letter of the one right answer.
#include <QRegularExpression>

#include "echange/collecte.h"
#include "echange/commun.h"
#include "echange/textes.h"

namespace dov::echange {

namespace {

// A line the platform takes for an answer, or for the end of a question.
bool ligneDeReponse(const QString& l) {
    return l.size() >= 3 && l[0] >= QLatin1Char('A') && l[0] <= QLatin1Char('Z') &&
           (l[1] == QLatin1Char('.') || l[1] == QLatin1Char(')')) && (l[2] == QLatin1Char(' ') || l[2] == QLatin1Char('\t'));
}
bool ligneDeFin(const QString& l) { return l.startsWith(QLatin1String("ANSWER:")); }

// A text of the catalogue on one line, as the format wants, without the
// blanks the platform cuts off a line's ends.
QString surUneLigne(const Texte& t) {
    const QString s = lignes(t).join(QLatin1Char(' '));
    qsizetype d = 0, f = s.size();
    auto blanc = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x0B) || c == QChar(0); };
    while (d < f && blanc(s[d])) ++d;
    while (f > d && blanc(s[f - 1])) --f;
    return s.mid(d, f - d);
}

}  // namespace

Exportation exporterAiken(const std::vector<QuestionnaireExporte>& questionnaires) {
    Exportation r;
    QString a;
    int aides = 0, images = 0, ecrites = 0;
    for (const QuestionnaireExporte& qe : questionnaires) {
        Exportation parQuestionnaire;
        const std::vector<QuestionEcrite> qs = questionsAEcrire(qe, nullptr, parQuestionnaire);
        r.avis.insert(r.avis.end(), parQuestionnaire.avis.begin(), parQuestionnaire.avis.end());
        for (const QuestionEcrite& q : qs) {
            const long long numero = q.fiche - qe.questions.data() + 1;
            const Texte ou = "« "_t + qe.titre + " », question "_t + enDecimal(numero) + " "_t + extrait(q.fiche->question) +
                             " : "_t;
            int justes = 0;
            std::size_t juste = 0;
            for (std::size_t i = 0; i < q.fractions.size(); ++i)
                if (q.fractions[i] > 0) {
                    ++justes;
                    juste = i;
                }
            if (justes != 1) {
                r.avis.push_back(ou + "elle a "_t + enDecimal(justes) +
                                 " réponses justes, et le format Aiken n'en connaît qu'une ; elle n'est pas exportée."_t);
                continue;
            }
            const QString texte = surUneLigne(q.fiche->question);
            // The platform would read such a line as something else, or
            // skip it.
            if (texte.toUtf8().size() < 2 || ligneDeReponse(texte) || ligneDeFin(texte)) {
                r.avis.push_back(ou + "son texte se lirait comme une réponse ou une fin de question Aiken (ou il est "
                                      "trop court) ; elle n'est pas exportée."_t);
                continue;
            }
            if (lignes(q.fiche->question).size() > 1)
                r.avis.push_back(ou + "son texte est écrit sur une ligne : le format Aiken n'a pas de saut de ligne."_t);
            a += texte + QStringLiteral("\r\n");
            for (std::size_t i = 0; i < q.reponses.size(); ++i)
                a += QChar(static_cast<char16_t>('A' + i)) + QStringLiteral(". ") + surUneLigne(*q.reponses[i]) +
                     QStringLiteral("\r\n");
            a += QStringLiteral("ANSWER: ") + QChar(static_cast<char16_t>('A' + juste)) + QStringLiteral("\r\n\r\n");
            ++ecrites;
            aides += aideExportee(q.fiche->aide).empty() ? 0 : 1;
            images += q.nomImage.empty() ? 0 : 1;
        }
    }
    if (aides > 0)
        r.avis.push_back(enDecimal(aides) + (aides > 1 ? " textes d'aide ne sont pas écrits"_t : " texte d'aide n'est pas écrit"_t) +
                         " : le format Aiken n'en a pas."_t);
    if (images > 0)
        r.avis.push_back(enDecimal(images) + (images > 1 ? " images ne sont pas écrites"_t : " image n'est pas écrite"_t) +
                         " : le format Aiken n'en a pas."_t);
    if (questionnaires.size() > 1)
        r.avis.push_back("Le format Aiken n'a pas de catégories : les questions des "_t +
                         enDecimal(static_cast<long long>(questionnaires.size())) +
                         " questionnaires se suivent dans le fichier."_t);
    r.questionsEcrites = ecrites;
    r.octets = a.toUtf8().toStdString();
    return r;
}

Importation importerAiken(std::string_view octets, const Texte& nomFichier) {
    if (octets.size() > kTailleFichierMax) return Collecte::illisible(messageTropGrand(nomFichier));
    if (octets.substr(0, 3) == "\xEF\xBB\xBF") octets.remove_prefix(3);
    Collecte c(nomFichier);
    bool utf8 = false;
    QString texte = texteDuFichier(octets, nomFichier, c, &utf8);
    // Lines and their ends as the platform takes them: any CR or LF ends a
    // line (CR LF counted as one, as an editor numbers them), and only these
    // blanks are cut off its ends.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto rogner = [](const QString& l) {
        auto blanc = [](QChar ch) {
            return ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QChar(0) || ch == QChar(0x0B);
        };
        qsizetype d = 0, f = l.size();
        while (d < f && blanc(l[d])) ++d;
        while (f > d && blanc(l[f - 1])) --f;
        return l.mid(d, f - d);
    };

    // A text as the catalogue keeps it: its control characters are blanks,
    // and what thus ends in blanks loses them, as the line did its own.
    auto propre = [](const QString& t) {
        const QString n = nettoyer(t, false);
        qsizetype d = 0, f = n.size();
        while (d < f && (n[d] == QLatin1Char(' ') || n[d] == QLatin1Char('\t'))) ++d;
        while (f > d && (n[f - 1] == QLatin1Char(' ') || n[f - 1] == QLatin1Char('\t'))) --f;
        return n.mid(d, f - d);
    };

    // The question being read: its text, then its answers.
    struct EnCours {
        QString texte;
        std::vector<ReponseLue> reponses;
        int numero = 0;
        int ligne = 0;
    };
    std::optional<EnCours> q;
    int numero = 0, ligne = 0;
    auto inacheve = [&](bool finDuFichier) {
        if (q && finDuFichier)
            c.refuser(q->numero, q->texte,
                      q->reponses.empty() ? QStringLiteral("le fichier s'arrête après son texte, sans réponses")
                                          : QStringLiteral("le fichier s'arrête après ses réponses, sans ligne « ANSWER: »"));
        else if (q)
            c.refuser(q->numero, q->texte,
                      q->reponses.empty()
                          ? QStringLiteral("la ligne qui suit son texte (ligne %1) n'est pas une réponse « A. » : une "
                                           "question Aiken tient sur une ligne")
                                .arg(ligne)
                          : QStringLiteral("elle n'a pas de ligne « ANSWER: » après ses réponses (question de la ligne %1)")
                                .arg(q->ligne));
        q.reset();
    };
    for (const QString& brute : texte.split(QLatin1Char('\n'))) {
        ++ligne;
        const QString l = rogner(brute);
        // The platform skips the lines shorter than two bytes.
        if ((utf8 ? l.toUtf8().size() : l.size()) < 2) continue;
        if (ligneDeReponse(l)) {
            if (!q) {
                c.note(QStringLiteral("Ligne %1 : une réponse (« %2 ») sans question avant elle n'est pas importée.")
                           .arg(ligne)
                           .arg(l.left(40)));
                continue;
            }
            q->reponses.push_back({propre(rogner(l.mid(2))), 0});
            continue;
        }
        if (ligneDeFin(l)) {
            if (!q) {
                c.note(QStringLiteral("Ligne %1 : « ANSWER: » sans question avant elle n'est pas lu.").arg(ligne));
                continue;
            }
            const QString lettre = rogner(l.mid(7)).left(1);
            const int juste = lettre.isEmpty() ? -1 : lettre[0].unicode() - 'A';
            if (juste < 0 || juste >= static_cast<int>(q->reponses.size())) {
                c.refuser(q->numero, q->texte,
                          QStringLiteral("sa ligne « ANSWER: » (ligne %1) ne donne pas la lettre d'une de ses réponses")
                              .arg(ligne));
            } else {
                q->reponses[static_cast<std::size_t>(juste)].fraction = 100;
                c.question(q->numero, q->texte, QString(), q->reponses);
            }
            q.reset();
            continue;
        }
        // Any other line begins a question, as the platform reads it: one
        // before it without its answer line is left out, even when it has
        // no answers yet (a question on two lines).
        inacheve(false);
        q = EnCours{propre(l), {}, ++numero, ligne};
    }
    inacheve(true);
    return c.fin();
}

}  // namespace dov::echange
