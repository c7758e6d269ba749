/*
 * Gathers what a reader of an exchange file finds into questionnaires and a report of what was
 * changed or left out. A reader such as importerAiken builds one Collecte, passes its bytes
 * through texteDuFichier, then calls question, refuser or note as it goes, and fin last. Questions
 * land in the questionnaire that categorie made current, or in one titled after the file. Text
 * that is kept passes through enTexte, whose count of characters foreign to Windows-1252 builds up
 * in remplaces_ until fin reports it.
 */
#include "echange/collecte.h"

#include <QFileInfo>

#include <cmath>

#include "echange/commun.h"
#include "echange/textes.h"

namespace dov::echange {

namespace {

// The excerpt is put in only when the first line of the text has something other than blanks;
// otherwise the label and number stand alone before the colon.
Texte debut(const Texte& etiquette, int numero, const Texte& texte) {
    Texte t = etiquette + " "_t + enDecimal(numero);
    if (!lignes(texte).value(0).trimmed().isEmpty()) t += " "_t + extrait(texte);
    return t + " : "_t;
}

}  // namespace

Collecte::Collecte(const Texte& nomFichier, const Texte& etiquette) : etiquette_(etiquette) {
    // The file's name without its folder and extension.
    QString nom = QFileInfo(enUnicode(nomFichier)).completeBaseName();
    // A count of its own, then dropped: the file's name adds nothing to the total that fin
    // reports.
    int r = 0;
    titreFichier_ = versTexte(nettoyer(nom, true), r);
}

Texte Collecte::enTexte(const QString& s, bool uneLigne) { return versTexte(nettoyer(s, uneLigne), remplaces_); }

// Makes the questionnaire of this title current, creating it at its first appearance. A title seen
// before goes back to the same questionnaire, so categories may alternate in the file.
void Collecte::categorie(const QString& titre) {
    const QString t = nettoyer(titre, true);
    int r = 0;
    // Questionnaires go by their titles: a category named like the file is
    // the file's questionnaire.
    const Texte nom = t.isEmpty() ? titreFichier_ : versTexte(t, r);
    const auto it = parCategorie_.find(nom.octets());
    if (it != parCategorie_.end()) {
        courant_ = it->second;
        return;
    }
    // Added only for a new title, so that a category met several times has its characters counted
    // once.
    remplaces_ += r;
    questionnaires_.push_back({nom, {}});
    // An index and not a pointer, since a later push_back may move the questionnaires in memory.
    courant_ = questionnaires_.size() - 1;
    parCategorie_[nom.octets()] = *courant_;
}

// Keeps a question with two to five answers that aren't empty, and hands any other to refuser. Its
// remarks are held back until the question is stored, so a refused one leaves a single line in the
// report.
void Collecte::question(int numero, const QString& texte, const QString& aide, const std::vector<ReponseLue>& lues,
                        std::optional<ImageLue> image, const QString& nomImage, const QStringList& notes,
                        bool melanger) {
    const Texte question = enTexte(texte, false);
    // An empty answer is left out, as the platform leaves it out: nobody
    // could tick it knowingly.
    std::vector<ReponseLue> reponses;
    QStringList vides;
    for (std::size_t i = 0; i < lues.size(); ++i) {
        // Numbered by place in the file, from 1, before the empty answers are taken out.
        if (nettoyer(lues[i].texte, true).isEmpty())
            vides += QString::number(i + 1);
        else
            reponses.push_back(lues[i]);
    }
    QStringList toutes;
    if (!vides.isEmpty()) {
        // Empty answers 1, 3 and 4 give "1, 3 et 4".
        const QString liste = vides.size() == 1 ? vides[0]
                                                : vides.mid(0, vides.size() - 1).join(QStringLiteral(", ")) +
                                                      QStringLiteral(" et ") + vides.back();
        // Tested before the plain count below, so that the reason given names the empty answers.
        if (reponses.size() < 2) {
            refuser(numero, texte,
                    (vides.size() == 1 ? QStringLiteral("sa réponse %1 est vide") : QStringLiteral("ses réponses %1 sont vides"))
                            .arg(liste) +
                        (reponses.empty() ? QStringLiteral(", et il ne lui reste aucune réponse")
                                          : QStringLiteral(", et il ne lui reste qu'une réponse")));
            return;
        }
        toutes += (vides.size() == 1 ? QStringLiteral("sa réponse %1 est vide : elle n'est pas gardée")
                                     : QStringLiteral("ses réponses %1 sont vides : elles ne sont pas gardées"))
                      .arg(liste);
    }
    if (reponses.size() < 2) {
        refuser(numero, texte,
                reponses.empty() ? QStringLiteral("elle n'a aucune réponse") : QStringLiteral("elle n'a qu'une réponse"));
        return;
    }
    // Counted without the empty answers: six of which one is empty still pass.
    if (reponses.size() > 5) {
        refuser(numero, texte,
                QStringLiteral("elle a %1 réponses, et une question de DOV en a cinq au plus").arg(reponses.size()));
        return;
    }
    // No category came before this question: an empty title selects the questionnaire named after
    // the file.
    if (!courant_) categorie(QString());
    QuestionLue q;
    q.fiche.question = question;
    q.fiche.nbReponses = static_cast<std::int32_t>(reponses.size());
    double positives = 0;
    // The right answers are coded as decimal digits, the first answer in the units: answers 1 and
    // 3 right add 1 + 100 = 101. The limit of five answers keeps the weight within 32 bits. Empty
    // answers are already gone, so digits follow the kept order.
    std::int32_t poids = 1;
    for (const ReponseLue& r : reponses) {
        q.fiche.reponses.push_back(enTexte(r.texte, false));
        if (r.fraction > 0) {
            q.fiche.codeJuste += poids;
            positives += r.fraction;
        }
        poids *= 10;
    }
    q.fiche.aide = enTexte(aide, false);
    q.fiche.image = enTexte(nomImage, true);
    q.image = std::move(image);
    q.melangerReponses = melanger;
    toutes += notes;
    // DOV grades all or nothing: the answers graded above 0 are the right
    // ones, and must all be ticked. Said when the file meant something else
    // (right answers that do not add up to the full grade).
    if (positives > 0 && (positives < 99 || positives > 101))
        toutes += QStringLiteral("ses notes partielles ne se gardent pas : chaque réponse notée au-dessus de 0 "
                                 "devient juste, et il faudra toutes les cocher");
    // q is moved from here; the report lines below use the separate copy of the question's text.
    questionnaires_[*courant_].questions.push_back(std::move(q));
    for (const QString& n : toutes) rapport_.push_back(debut(etiquette_, numero, question) + enTexte(n, true) + "."_t);
}

// The excerpt's characters go to a local count and are dropped, while the reason goes through
// enTexte and does count.
void Collecte::refuser(int numero, const QString& texte, const QString& raison) {
    int r = 0;
    rapport_.push_back(debut(etiquette_, numero, versTexte(nettoyer(texte, false), r)) + enTexte(raison, true) +
                       " ; elle n'est pas importée."_t);
}

void Collecte::note(const QString& message) { rapport_.push_back(enTexte(message, true)); }

// Moves the questionnaires and the report out, so it must be the last call. A category that
// received no question is dropped.
Importation Collecte::fin() {
    Importation r;
    r.lisible = true;
    for (QuestionnaireLu& q : questionnaires_)
        if (!q.questions.empty()) r.questionnaires.push_back(std::move(q));
    r.rapport = std::move(rapport_);
    if (remplaces_ > 0)
        r.rapport.push_back(enDecimal(remplaces_) +
                            (remplaces_ == 1 ? " caractère que Windows-1252 ne connaît pas (comme Ω ou π) est gardé ; l'ancien programme Windows en montrera une écriture de remplacement (« Ohm », « pi »)."_t
                                             : " caractères que Windows-1252 ne connaît pas (comme Ω ou π) sont gardés ; l'ancien programme Windows en montrera une écriture de remplacement (« Ohm », « pi »)."_t));
    return r;
}

// Needs no Collecte, so a reader can give up before it builds one; the result holds just the
// message.
Importation Collecte::illisible(const QString& message) {
    Importation r;
    int n = 0;
    r.rapport.push_back(versTexte(nettoyer(message, true), n));
    return r;
}

// Gives one reason for each answer with an unknown grade, and an empty list when all are known.
// The sign is ignored, since a penalty uses the same values.
QStringList notesRefusees(const std::vector<ReponseLue>& reponses) {
    // The grades the platform knows, in percent; it refuses a whole file
    // where an answer has another.
    static const double notes[] = {100, 90, 83.33333, 80, 75, 70, 66.66667, 60, 50, 40, 33.33333,
                                   30,  25, 20,       16.66667, 14.28571, 12.5, 11.11111, 10, 5, 0};
    QStringList r;
    for (std::size_t i = 0; i < reponses.size(); ++i) {
        const double f = reponses[i].fraction;
        // 33.3333 is 0.00003 from 33.33333 and passes; 33.33 is 0.00333 away and does not.
        bool connue = false;
        // As the platform compares them: within 0.001 %.
        for (double n : notes) connue = connue || std::abs(std::abs(f) - n) < 0.001;
        if (!connue)
            r += QStringLiteral("la note de sa réponse %1 (%2 %) n'est pas une des notes de Moodle (100, 90, 83,33333, "
                                "80, 75, 70, 66,66667, 60, 50, 40, 33,33333, 30, 25, 20, 16,66667, 14,28571, 12,5, "
                                "11,11111, 10, 5 ou 0 %, ou leur opposé) : la plateforme refuse tout fichier qui en "
                                "a une")
                     .arg(i + 1)
                     .arg(enPourcentage(f).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    return r;
}

// A type not in the table comes back unchanged, so the message still names it.
QString nomDeType(const QString& type) {
    static const std::pair<const char*, const char*> noms[] = {
        {"shortanswer", "réponse courte"},       {"essay", "composition"},
        {"matching", "appariement"},             {"numerical", "numérique"},
        {"description", "description"},          {"cloze", "réponses intégrées"},
        {"multianswer", "réponses intégrées"},   {"calculated", "calculée"},
        {"calculatedsimple", "calculée simple"}, {"calculatedmulti", "calculée à choix multiples"},
        {"randomsamatch", "appariement aléatoire"}, {"ddwtos", "glisser-déposer sur texte"},
        {"ddimageortext", "glisser-déposer sur image"}, {"ddmarker", "glisser-déposer de marqueurs"},
        {"gapselect", "sélection de mots manquants"}, {"random", "aléatoire"}};
    for (const auto& [cle, nom] : noms)
        if (type == QLatin1String(cle)) return QString::fromUtf8(nom);
    return type;
}

// The utf8 pointer may be null. importerAiken uses it to measure lines in bytes as the file had
// them: "é" is two in UTF-8, one in Windows-1252.
QString texteDuFichier(std::string_view octets, const Texte& nomFichier, Collecte& c, bool* utf8) {
    bool valide = false;
    QString texte = depuisUtf8(octets, &valide);
    if (utf8) *utf8 = valide;
    if (!valide) {
        texte = enUnicode(Texte(octets));
        c.note(QStringLiteral("Le fichier %1 n'est pas en UTF-8 : il est lu en Windows-1252.").arg(nomEnMessage(nomFichier)));
    }
    return texte;
}

}  // namespace dov::echange
