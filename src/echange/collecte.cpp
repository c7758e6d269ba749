#include "echange/collecte.h"

#include <QFileInfo>

#include "echange/textes.h"

namespace dov::echange {

namespace {

Texte debut(int numero, const Texte& texte) {
    Texte t = "Question "_t + enDecimal(numero);
    if (!lignes(texte).value(0).trimmed().isEmpty()) t += " "_t + extrait(texte);
    return t + " : "_t;
}

}  // namespace

Collecte::Collecte(const Texte& nomFichier) {
    // The file's name without its folder and extension.
    QString nom = QFileInfo(enUnicode(nomFichier)).completeBaseName();
    int r = 0;
    titreFichier_ = versTexte(nettoyer(nom, true), r);
}

Texte Collecte::enTexte(const QString& s, bool uneLigne) { return versTexte(nettoyer(s, uneLigne), remplaces_); }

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
    remplaces_ += r;
    questionnaires_.push_back({nom, {}});
    courant_ = questionnaires_.size() - 1;
    parCategorie_[nom.octets()] = *courant_;
}

void Collecte::question(int numero, const QString& texte, const QString& aide, const std::vector<ReponseLue>& reponses,
                        std::optional<ImageLue> image, const QString& nomImage, const QStringList& notes) {
    const Texte question = enTexte(texte, false);
    if (reponses.size() < 2) {
        refuser(numero, texte,
                reponses.empty() ? QStringLiteral("elle n'a aucune réponse") : QStringLiteral("elle n'a qu'une réponse"));
        return;
    }
    if (reponses.size() > 5) {
        refuser(numero, texte,
                QStringLiteral("elle a %1 réponses, et une question de DOV en a cinq au plus").arg(reponses.size()));
        return;
    }
    if (!courant_) categorie(QString());
    QuestionLue q;
    q.fiche.question = question;
    q.fiche.nbReponses = static_cast<std::int32_t>(reponses.size());
    double positives = 0;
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
    QStringList toutes = notes;
    // DOV grades all or nothing: the answers graded above 0 are the right
    // ones, and must all be ticked. Said when the file meant something else
    // (right answers that do not add up to the full grade).
    if (positives > 0 && (positives < 99 || positives > 101))
        toutes += QStringLiteral("ses notes partielles ne se gardent pas : chaque réponse notée au-dessus de 0 "
                                 "devient juste, et il faudra toutes les cocher");
    questionnaires_[*courant_].questions.push_back(std::move(q));
    for (const QString& n : toutes) rapport_.push_back(debut(numero, question) + enTexte(n, true) + "."_t);
}

void Collecte::refuser(int numero, const QString& texte, const QString& raison) {
    int r = 0;
    rapport_.push_back(debut(numero, versTexte(nettoyer(texte, false), r)) + enTexte(raison, true) +
                       " ; elle n'est pas importée."_t);
}

void Collecte::note(const QString& message) { rapport_.push_back(enTexte(message, true)); }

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

Importation Collecte::illisible(const QString& message) {
    Importation r;
    int n = 0;
    r.rapport.push_back(versTexte(nettoyer(message, true), n));
    return r;
}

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

}  // namespace dov::echange
