#pragma once
// What the writers of both formats share: which questions can go out as
// they are, and the grades DOV's all-or-nothing key becomes.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

#include "echange/echange.h"

namespace dov::echange {

// One question as it is written out.
struct QuestionEcrite {
    const FicheQuestion* fiche = nullptr;
    // A name for the platform's question bank: the start of the text.
    QString nom;
    // The answers shown, with their grades in percent.
    std::vector<const Texte*> reponses;
    std::vector<double> fractions;
    // The picture as PNG (read only when a reader is given), the same bytes
    // in base64, and its size.
    std::optional<QByteArray> png;
    QString pngBase64;
    QString nomPng;
    int largeur = 0;
    int hauteur = 0;
    // The picture's name in the folder, empty for the default picture.
    Texte nomImage;
};

// The pictures of one export: each distinct picture read, decoded and
// encoded once, by its name (case ignored, as the folder finds it) and then
// by its bytes (one file under two names); every question that shows it
// shares the same bytes.
class ImagesPng {
public:
    struct Png {
        QByteArray png;  // empty when the picture cannot be read
        QString raison;  // then why, in French
        QString base64;
        int largeur = 0;
        int hauteur = 0;
    };
    explicit ImagesPng(const LecteurImage& lire) : lire_(lire) {}
    const Png& png(const Texte& nom);

private:
    const LecteurImage& lire_;
    std::unordered_map<QString, const Png*> parNom_;
    std::unordered_map<std::string, Png> parOctets_;
    const Png absente_{QByteArray(), QStringLiteral("elle n'est pas dans le dossier"), QString(), 0, 0};
};

// The questions of a questionnaire that the formats can hold; each one left
// out, and each picture that cannot be read, is told in r.avis. The
// pictures are read through images, or through pngs when given (one for a
// whole export).
std::vector<QuestionEcrite> questionsAEcrire(const QuestionnaireExporte& q, const LecteurImage* images,
                                             Exportation& r, ImagesPng* pngs = nullptr);

// "$course$/top/" and the title, each "/" of it doubled.
QString cheminCategorie(const Texte& titre);
// The questionnaire a category path names: its last name ("//" is a "/"
// of it), empty for the platform's own levels ("top", "$course$").
QString titreCategorie(const QString& chemin);
// A help text of blanks alone (" " is what the editor stores for none) is
// no help.
Texte aideExportee(const Texte& aide);
// A text of blanks and line breaks alone.
bool texteVide(const Texte& t);
// The picture name of a question, unless it is the default picture.
bool imageParDefaut(const Texte& nom);

// A file's name in a message: without its folder, in « ».
QString nomEnMessage(const Texte& nomFichier);
QString messageTropGrand(const Texte& nomFichier);

}  // namespace dov::echange
