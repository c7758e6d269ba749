// The Moodle XML question format: a <quiz> of <question> elements, the
// category of the questions that follow as a question of type "category".
#include <QByteArray>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <map>
#include <memory>

#include "echange/collecte.h"
#include "echange/commun.h"
#include "echange/messages.h"
#include "echange/textes.h"

namespace dov::echange {

// ---------------------------------------------------------------------------
// Out

namespace {

// The HTML goes in as character data: the writer escapes it, so "<p>" is stored as "&lt;p&gt;" and
// its tags never become elements of the XML tree.
void texteHtml(QXmlStreamWriter& x, const char* element, const QString& html) {
    x.writeStartElement(QLatin1String(element));
    x.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
    x.writeTextElement(QStringLiteral("text"), html);
    x.writeEndElement();
}

// melanger: whether the platform shows this question's answers in a new
// order, as DOV does when the questionnaire's settings ask it.
void ecrireQuestion(QXmlStreamWriter& x, const QuestionEcrite& q, bool melanger) {
    x.writeStartElement(QStringLiteral("question"));
    x.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
    x.writeStartElement(QStringLiteral("name"));
    x.writeTextElement(QStringLiteral("text"), q.nom);
    x.writeEndElement();

    x.writeStartElement(QStringLiteral("questiontext"));
    x.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
    QString html = QStringLiteral("<p>") + versHtml(q.fiche->question) + QStringLiteral("</p>");
    if (q.png) {
        // The platform finds the picture by this name among the files of
        // the question text.
        html += QStringLiteral("<p><img src=\"@@PLUGINFILE@@/") +
                QString::fromUtf8(QUrl::toPercentEncoding(q.nomPng)) + QStringLiteral("\" alt=\"") +
                q.nomPng.toHtmlEscaped() + QStringLiteral("\" width=\"%1\" height=\"%2\"></p>")
                                               .arg(q.largeur)
                                               .arg(q.hauteur);
    }
    x.writeTextElement(QStringLiteral("text"), html);
    if (q.png) {
        x.writeStartElement(QStringLiteral("file"));
        x.writeAttribute(QStringLiteral("name"), q.nomPng);
        x.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
        x.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
        x.writeCharacters(q.pngBase64);
        x.writeEndElement();
    }
    x.writeEndElement();

    texteHtml(x, "generalfeedback", versHtml(aideExportee(q.fiche->aide)));
    x.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1"));
    x.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0"));
    x.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
    // Boxes, never radio buttons: as in DOV, the pupil is not told how many
    // answers are right.
    x.writeTextElement(QStringLiteral("single"), QStringLiteral("false"));
    // The teacher's order, which answers like "aucune des réponses
    // précédentes" rely on, unless the questionnaire shuffles them and this
    // question keeps no fixed order.
    x.writeTextElement(QStringLiteral("shuffleanswers"), melanger ? QStringLiteral("true") : QStringLiteral("false"));
    x.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("none"));
    for (std::size_t i = 0; i < q.reponses.size(); ++i) {
        x.writeStartElement(QStringLiteral("answer"));
        x.writeAttribute(QStringLiteral("fraction"), enPourcentage(q.fractions[i]));
        x.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
        x.writeTextElement(QStringLiteral("text"), versHtml(*q.reponses[i]));
        texteHtml(x, "feedback", QString());
        x.writeEndElement();
    }
    x.writeEndElement();
}

}  // namespace

Exportation exporterMoodle(const std::vector<QuestionnaireExporte>& questionnaires, const LecteurImage& images) {
    Exportation r;
    QByteArray octets;
    QXmlStreamWriter x(&octets);
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(2);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("quiz"));
    // Each distinct picture encoded once for the whole file.
    ImagesPng pngs(images);
    for (const QuestionnaireExporte& qe : questionnaires) {
        x.writeStartElement(QStringLiteral("question"));
        x.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
        x.writeStartElement(QStringLiteral("category"));
        x.writeTextElement(QStringLiteral("text"), cheminCategorie(qe.titre));
        x.writeEndElement();
        x.writeEndElement();
        const bool melange = qe.reglages && qe.reglages->melangerReponses;
        for (const QuestionEcrite& q : questionsAEcrire(qe, &images, r, &pngs))
            ecrireQuestion(x, q, melange && qe.reglages->ordreFixe.count(empreinteQuestion(*q.fiche)) == 0);
    }
    x.writeEndElement();
    x.writeEndDocument();
    r.octets = octets.toStdString();
    return r;
}

// ---------------------------------------------------------------------------
// In

namespace {

// The file as a tree: the elements with their attributes and their text.
struct Noeud {
    QString nom;
    QXmlStreamAttributes attributs;
    // The element's own text, without that of its children. For an element that only holds others,
    // this is the blanks of the indentation.
    QString texte;
    // Each child has its own allocation, so a pointer to a node stays good when this vector grows;
    // lireArbre relies on that.
    std::vector<std::unique_ptr<Noeud>> enfants;

    // Gives the first child of that name, or nullptr. The pointer belongs to the tree and must not
    // outlive it.
    const Noeud* enfant(QLatin1String n) const {
        for (const auto& e : enfants)
            if (e->nom == n) return e.get();
        return nullptr;
    }
    // The text of the <text> child of the child n ("" when missing).
    QString texteDe(QLatin1String n) const {
        const Noeud* e = enfant(n);
        const Noeud* t = e ? e->enfant(QLatin1String("text")) : nullptr;
        return t ? t->texte : QString();
    }
    // An empty string when the child or its attribute is missing, which lireTexte then treats as
    // the default format.
    QString format(QLatin1String n) const {
        const Noeud* e = enfant(n);
        return e ? e->attributs.value(QStringLiteral("format")).toString() : QString();
    }
};

// Deeper than any question file; a file nested deeper is refused rather
// than walked.
constexpr int kProfondeurMax = 64;

// Reads the file through: the root element's name to racine, then each
// element under the root as a tree of its own, handed to chaque and dropped
// before the next is read, so that only one question's tree is held at a
// time. False, with erreur, when the file is not well-formed XML.
// The bytes go to the reader a piece at a time, so that it never holds the
// whole file decoded at once.
bool lireElements(std::string_view octets, QString& racine, const std::function<void(const Noeud&)>& chaque,
                  QString& erreur) {
    constexpr std::size_t kMorceau = std::size_t{1} << 20;
    QXmlStreamReader x;
    std::size_t donne = 0;
    auto nourrir = [&] {
        if (donne >= octets.size()) return false;
        const std::size_t n = std::min(kMorceau, octets.size() - donne);
        x.addData(QByteArray(octets.data() + donne, static_cast<qsizetype>(n)));
        donne += n;
        return true;
    };
    nourrir();
    std::unique_ptr<Noeud> element;
    std::vector<Noeud*> pile;
    int profondeur = 0;
    bool vue = false;
    for (;;) {
        const QXmlStreamReader::TokenType t = x.readNext();
        if (x.hasError()) {
            if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError && nourrir()) continue;
            break;
        }
        if (t == QXmlStreamReader::EndDocument) break;
        switch (t) {
            case QXmlStreamReader::StartElement: {
                if (profondeur >= kProfondeurMax) {
                    erreur = QStringLiteral("les éléments sont imbriqués sur plus de %1 niveaux").arg(kProfondeurMax);
                    return false;
                }
                if (++profondeur == 1) {
                    racine = x.name().toString();
                    vue = true;
                    break;
                }
                auto n = std::make_unique<Noeud>();
                n->nom = x.name().toString();
                n->attributs = x.attributes();
                Noeud* p = n.get();
                if (pile.empty())
                    element = std::move(n);
                else
                    pile.back()->enfants.push_back(std::move(n));
                pile.push_back(p);
                break;
            }
            case QXmlStreamReader::EndElement:
                if (--profondeur >= 1 && !pile.empty()) {
                    pile.pop_back();
                    if (pile.empty()) {
                        chaque(*element);
                        element.reset();
                    }
                }
                break;
            case QXmlStreamReader::Characters:
                if (!pile.empty()) pile.back()->texte += x.text();
                break;
            default: break;
        }
    }
    // Fed by pieces, the reader cannot know that nothing follows the root's
    // end: running out of bytes there is the document's end.
    const bool fini = vue && profondeur == 0 && x.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    if (x.hasError() && !fini) {
        erreur = erreurXml(x);
        return false;
    }
    if (!vue) {
        erreur = QStringLiteral("il ne contient aucun élément");
        return false;
    }
    return true;
}

// A text of the file in its format: HTML read as a browser shows it, the
// others as they are. The platform takes each text with the blanks at its
// ends cut off.
QString lireTexte(const QString& brut, const QString& format, QStringList* images = nullptr) {
    qsizetype debut = 0, fin = brut.size();
    auto blanc = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
               c == QChar(0x0B) || c == QChar(0);
    };
    while (debut < fin && blanc(brut[debut])) ++debut;
    while (fin > debut && blanc(brut[fin - 1])) --fin;
    const QString texte = brut.mid(debut, fin - debut);
    if (format == QLatin1String("plain_text") || format == QLatin1String("markdown")) return texte;
    if (format == QLatin1String("html")) return depuisHtml(texte, images);
    // moodle_auto_format, the default: HTML whose line breaks count.
    QString h = texte;
    h.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    h.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return depuisHtml(h, images);
}

// The pictures already decoded, by their bytes: a file that shows one
// picture in many questions holds its pixels once.
using ImagesDecodees = std::map<QByteArray, std::shared_ptr<const dov::bmp::Image>>;

// A picture the question may take: its name and its bytes, empty when the
// file does not hold them.
struct ImageCandidate {
    QString nom;
    QByteArray octets;
    bool dansLeFichier = false;
};

// The name of the picture a source stands for.
QString nomSource(const QString& src) {
    if (src.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return QStringLiteral("image");
    return QUrl::fromPercentEncoding(src.section(QLatin1Char('/'), -1).toUtf8());
}

// The file a source names among the <file> children of an element.
ImageCandidate fichierDe(const Noeud& element, const QString& src) {
    ImageCandidate c;
    if (src.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype virgule = src.indexOf(QLatin1Char(','));
        if (virgule > 0 && src.left(virgule).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
            c.octets = QByteArray::fromBase64(src.mid(virgule + 1).toLatin1());
            c.dansLeFichier = true;
        }
        c.nom = QStringLiteral("image");
        return c;
    }
    c.nom = nomSource(src);
    for (const auto& f : element.enfants)
        if (f->nom == QLatin1String("file") && f->attributs.value(QStringLiteral("name")) == c.nom) {
            c.octets = QByteArray::fromBase64(f->texte.toLatin1());
            c.dansLeFichier = true;
        }
    return c;
}

// The picture of a question: the first of its candidates that can be read;
// each other one is told.
std::optional<ImageLue> imageDe(const std::vector<ImageCandidate>& candidates, QStringList& notes,
                                ImagesDecodees& decodees) {
    std::optional<ImageLue> image;
    for (const ImageCandidate& c : candidates) {
        if (image) {
            notes += QStringLiteral("son image « %1 » n'est pas importée : une question de DOV n'a qu'une image, "
                                    "et elle garde la première")
                         .arg(c.nom);
            continue;
        }
        ImageLue lue;
        if (!c.dansLeFichier) {
            notes += QStringLiteral("son image « %1 » n'est pas dans le fichier ; elle prend l'image par défaut").arg(c.nom);
            continue;
        }
        auto deja = c.octets.isEmpty() ? decodees.end() : decodees.find(c.octets);
        if (deja == decodees.end()) {
            auto pixels = std::make_shared<dov::bmp::Image>();
            QString raison;
            if (c.octets.isEmpty() || !versBitmap(c.octets, *pixels, &raison)) {
                notes += QStringLiteral("son image « %1 » n'a pas pu être lue (%2) ; elle prend l'image par défaut")
                             .arg(c.nom, raison);
                continue;
            }
            deja = decodees.emplace(c.octets, std::move(pixels)).first;
        }
        lue.partagee = deja->second;
        int r = 0;
        lue.nomOrigine = versTexte(nettoyer(c.nom, true), r);
        image = std::move(lue);
    }
    return image;
}

// Whether the platform shows a question's answers in a new order, as it
// reads <shuffleanswers>: the text with the blanks at its ends cut off,
// "false", "0" or nothing meaning no, anything else yes. Without the
// element, a multiple-choice question keeps its order and an
// all-or-nothing one (multichoiceset) is shuffled; a true/false question
// always shows "Vrai" first.
bool melangeDe(const Noeud& q, const QString& type) {
    if (type == QLatin1String("truefalse")) return false;
    const Noeud* m = q.enfant(QLatin1String("shuffleanswers"));
    if (!m) return type == QLatin1String("multichoiceset");
    qsizetype debut = 0, fin = m->texte.size();
    auto blanc = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
               c == QChar(0x0B) || c == QChar(0);
    };
    while (debut < fin && blanc(m->texte[debut])) ++debut;
    while (fin > debut && blanc(m->texte[fin - 1])) --fin;
    const QString v = m->texte.mid(debut, fin - debut);
    return !(v.isEmpty() || v == QLatin1String("false") || v == QLatin1String("0"));
}

void lireQuestion(Collecte& c, const Noeud& q, int numero, ImagesDecodees& decodees) {
    const QString type = q.attributs.value(QStringLiteral("type")).toString();
    QStringList sources;
    const QString formatQuestion = q.format(QLatin1String("questiontext"));
    const QString texte = lireTexte(q.texteDe(QLatin1String("questiontext")), formatQuestion, &sources);
    if (type != QLatin1String("multichoice") && type != QLatin1String("multichoiceset") &&
        type != QLatin1String("truefalse")) {
        c.refuser(numero, texte,
                  QStringLiteral("c'est une question de type « %1 », et DOV n'a que des questions à choix multiples")
                      .arg(nomDeType(type)));
        return;
    }
    QStringList notes;
    std::vector<ReponseLue> reponses;
    for (const auto& a : q.enfants) {
        if (a->nom != QLatin1String("answer")) continue;
        // Without a format of its own, an answer is written in the question
        // text's format, as the platform reads it.
        const QString f = a->attributs.value(QStringLiteral("format")).toString();
        ReponseLue r;
        const Noeud* t = a->enfant(QLatin1String("text"));
        QStringList images;
        r.texte = lireTexte(t ? t->texte : QString(), f.isEmpty() ? formatQuestion : f, &images);
        for (const QString& src : images)
            notes += QStringLiteral("l'image « %1 » de sa réponse %2 n'est pas importée : DOV n'a d'image que pour "
                                    "la question")
                         .arg(nomSource(src))
                         .arg(reponses.size() + 1);
        r.fraction = a->attributs.value(QStringLiteral("fraction")).toDouble();
        reponses.push_back(std::move(r));
    }
    if (type == QLatin1String("truefalse")) {
        // "true" and "false" as the platform writes them: Vrai first.
        std::vector<ReponseLue> vraiFaux(2);
        vraiFaux[0].texte = QStringLiteral("Vrai");
        vraiFaux[1].texte = QStringLiteral("Faux");
        for (const ReponseLue& r : reponses) {
            const QString t = r.texte.trimmed().toLower();
            if (t == QLatin1String("true") || t == QLatin1String("vrai")) vraiFaux[0].fraction = r.fraction;
            if (t == QLatin1String("false") || t == QLatin1String("faux")) vraiFaux[1].fraction = r.fraction;
        }
        reponses = std::move(vraiFaux);
    } else {
        notes += notesRefusees(reponses);
    }
    std::vector<ImageCandidate> candidates;
    if (const Noeud* qt = q.enfant(QLatin1String("questiontext")))
        for (const QString& src : sources) candidates.push_back(fichierDe(*qt, src));
    // The older form the platform still reads: the picture after the text.
    const Noeud* base64 = q.enfant(QLatin1String("image_base64"));
    const Noeud* ancienne = q.enfant(QLatin1String("image"));
    if (base64 || ancienne) {
        ImageCandidate v;
        v.nom = ancienne ? ancienne->texte.trimmed() : QString();
        if (v.nom.isEmpty()) v.nom = QStringLiteral("image");
        v.nom = v.nom.section(QLatin1Char('/'), -1);
        if (base64) {
            v.octets = QByteArray::fromBase64(base64->texte.toLatin1());
            v.dansLeFichier = true;
        }
        candidates.push_back(std::move(v));
    }
    std::optional<ImageLue> image = imageDe(candidates, notes, decodees);
    QStringList imagesAide;
    const QString aide = lireTexte(q.texteDe(QLatin1String("generalfeedback")),
                                   q.format(QLatin1String("generalfeedback")), &imagesAide);
    for (const QString& src : imagesAide)
        notes += QStringLiteral("l'image « %1 » de son texte d'aide n'est pas importée : DOV n'a d'image que pour la "
                                "question")
                     .arg(nomSource(src));
    c.question(numero, texte, aide, reponses, std::move(image), QString(), notes, melangeDe(q, type));
}

}  // namespace

Importation importerMoodle(std::string_view octets, const Texte& nomFichier) {
    if (octets.size() > kTailleFichierMax) return Collecte::illisible(messageTropGrand(nomFichier));
    QString erreur, racine;
    Collecte c(nomFichier);
    ImagesDecodees decodees;
    int numero = 0;
    const bool lu = lireElements(
        octets, racine,
        [&](const Noeud& q) {
            if (racine != QLatin1String("quiz") || q.nom != QLatin1String("question")) return;
            if (q.attributs.value(QStringLiteral("type")) == QLatin1String("category")) {
                c.categorie(titreCategorie(q.texteDe(QLatin1String("category"))));
                return;
            }
            lireQuestion(c, q, ++numero, decodees);
        },
        erreur);
    if (!lu)
        return Collecte::illisible(QStringLiteral("Le fichier %1 n'est pas un fichier XML lisible : %2. Rien n'est importé.")
                                       .arg(nomEnMessage(nomFichier), erreur));
    if (racine != QLatin1String("quiz"))
        return Collecte::illisible(QStringLiteral("Le fichier %1 n'est pas un fichier de questions Moodle : son XML "
                                                  "commence par « %2 » au lieu de « quiz ». Rien n'est importé.")
                                       .arg(nomEnMessage(nomFichier), racine));
    return c.fin();
}

}  // namespace dov::echange
