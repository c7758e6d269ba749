#pragma once
// What the readers of both formats share: the questions found are gathered
// by category into new questionnaires, each checked against what a DOV
// question can hold, and every question left out or changed is told in the
// report.
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

#include "echange/echange.h"

namespace dov::echange {

struct ReponseLue {
    QString texte;
    // The grade of the answer, in percent; above 0 is a right answer.
    double fraction = 0;
};

class Collecte {
public:
    // etiquette names what each numero counts in the report ("Question 3",
    // "Ligne 3" of a spreadsheet).
    explicit Collecte(const Texte& nomFichier, const Texte& etiquette = "Question");

    // The questions that follow go to the questionnaire of this category
    // (a category met again goes on with its questionnaire).
    void categorie(const QString& titre);
    // A multiple-choice or true/false question, number numero in the file;
    // melanger: whether its answers are shown in a new order.
    void question(int numero, const QString& texte, const QString& aide, const std::vector<ReponseLue>& reponses,
                  std::optional<ImageLue> image = std::nullopt, const QString& nomImage = QString(),
                  const QStringList& notes = {}, bool melanger = false);
    // A question left out, and why.
    void refuser(int numero, const QString& texte, const QString& raison);
    void note(const QString& message);

    Importation fin();
    // The file cannot be read at all: nothing is imported.
    static Importation illisible(const QString& message);

private:
    Texte enTexte(const QString& s, bool uneLigne);
    Texte titreFichier_;
    Texte etiquette_;
    std::vector<QuestionnaireLu> questionnaires_;
    std::map<std::string, std::size_t> parCategorie_;
    std::optional<std::size_t> courant_;
    Avis rapport_;
    int remplaces_ = 0;
};

// The text of a text file to import (its byte-order mark already dropped):
// UTF-8, or else Windows-1252, a file written on a Windows machine of the
// school, which c notes; utf8, when given, says which.
QString texteDuFichier(std::string_view octets, const Texte& nomFichier, Collecte& c, bool* utf8 = nullptr);

// The answers whose grade is not one the platform knows, a note each.
QStringList notesRefusees(const std::vector<ReponseLue>& reponses);

// The French name of a question type of the platforms, for the report.
QString nomDeType(const QString& type);

}  // namespace dov::echange
