// GIFT, the platforms' plain-text question format: questions parted by blank
// lines, "//" comment lines, "$CATEGORY:" lines, "::name::", the answers in
// braces ("=" right, "~" wrong, "~%50%" graded, "#" feedback, "####" general
// feedback), and "\" before each of ~ = # { } : \ meant as itself.
#include <QFileInfo>
#include <QRegularExpression>

#include "echange/collecte.h"
#include "echange/commun.h"
#include "echange/textes.h"

namespace dov::echange {

namespace {

// The comment that notes a question's picture, read back on import.
const QString kImage = QStringLiteral("// Image : ");

QString echapper(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
            case '~': case '=': case '#': case '{': case '}': case ':': case '\\':
                r += QLatin1Char('\\');
                r += c;
                break;
            case '\n': r += QStringLiteral("\\n"); break;
            default: r += c;
        }
    }
    return r;
}

QString echapper(const Texte& t) { return echapper(lignes(t).join(QLatin1Char('\n'))); }

}  // namespace

Exportation exporterGift(const std::vector<QuestionnaireExporte>& questionnaires) {
    Exportation r;
    QString g;
    for (const QuestionnaireExporte& qe : questionnaires) {
        // A category path is taken as it is written, up to the end of the line.
        g += QStringLiteral("$CATEGORY: ") + cheminCategorie(qe.titre) + QStringLiteral("\n\n");
        for (const QuestionEcrite& q : questionsAEcrire(qe, nullptr, r)) {
            // GIFT holds no picture: its name is noted for the teacher.
            if (!q.nomImage.empty()) g += kImage + enUnicode(q.nomImage) + QLatin1Char('\n');
            g += QStringLiteral("::") + echapper(q.nom) + QStringLiteral("::[plain]") + echapper(q.fiche->question) +
                 QStringLiteral(" {\n");
            for (std::size_t i = 0; i < q.reponses.size(); ++i)
                g += QStringLiteral("\t~%") + enPourcentage(q.fractions[i]) + QLatin1Char('%') + echapper(*q.reponses[i]) +
                     QLatin1Char('\n');
            const Texte aide = aideExportee(q.fiche->aide);
            if (!aide.empty()) g += QStringLiteral("\t####") + echapper(aide) + QLatin1Char('\n');
            g += QStringLiteral("}\n\n");
        }
    }
    r.octets = g.toUtf8().toStdString();
    return r;
}

// ---------------------------------------------------------------------------
// In

namespace {

// Escaped characters stand in the text as these private-use code points
// while it is cut at the special characters, then come back.
constexpr char16_t kEchappe = 0xE000;

QString proteger(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // The file's own characters of the range that stands for escapes
        // are ones the catalogue cannot hold anyway.
        if (c.unicode() >= kEchappe && c.unicode() < kEchappe + 0x80) {
            r += QLatin1Char('?');
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar d = s[i + 1];
            if (QStringLiteral("~=#{}:\\").contains(d)) {
                r += QChar(static_cast<char16_t>(kEchappe + d.unicode()));
                ++i;
                continue;
            }
            if (d == QLatin1Char('n')) {
                r += QChar(static_cast<char16_t>(kEchappe + '\n'));
                ++i;
                continue;
            }
        }
        r += c;
    }
    return r;
}

// Back to plain text: raw line breaks of the source are blanks, escaped
// ones are line breaks.
QString rendre(QString s, bool html) {
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString r;
    r.reserve(s.size());
    for (const QChar c : s) {
        if (c.unicode() == kEchappe + '\n')
            r += html ? QStringLiteral("<br>") : QStringLiteral("\n");
        else if (c.unicode() >= kEchappe && c.unicode() < kEchappe + 0x80)
            r += QChar(static_cast<char16_t>(c.unicode() - kEchappe));
        else
            r += c;
    }
    return r;
}

// A text of the question in its format ([html], [moodle] read as HTML;
// [plain], [markdown] as they are).
// The sources of the pictures of an HTML text go to images.
QString texteAuFormat(const QString& s, const QString& format, QStringList* images = nullptr) {
    const bool html = format != QLatin1String("plain") && format != QLatin1String("markdown");
    const QString t = rendre(s, html).trimmed();
    // Trimmed whichever the format, so that a text read back from what was
    // written is the same text.
    return html ? depuisHtml(t, images).trimmed() : t;
}

// A GIFT file holds no picture: those its HTML calls for are told.
void imagesNonImportees(const QStringList& sources, const QString& ou, QStringList& notes) {
    for (const QString& src : sources)
        notes += QStringLiteral("l'image « %1 »%2 n'est pas importée : un fichier GIFT ne contient pas les images")
                     .arg(src.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) ? QStringLiteral("image")
                                                                                         : src.section(QLatin1Char('/'), -1),
                          ou);
}

// A leading [format] mark, taken off s.
QString format(QString& s, const QString& sinon) {
    static const QRegularExpression marque(QStringLiteral("^\\s*\\[(html|moodle|plain|markdown)\\]"));
    const QRegularExpressionMatch m = marque.match(s);
    if (!m.hasMatch()) return sinon;
    s = s.mid(m.capturedEnd());
    return m.captured(1);
}

struct Bloc {
    QString texte;
    QString nomImage;
    int premiereLigne = 0;
};

void lireBloc(Collecte& c, const Bloc& b, int numero) {
    QString s = proteger(b.texte);
    const qsizetype ouvre = s.indexOf(QLatin1Char('{'));
    QString avant = ouvre < 0 ? s : s.left(ouvre);
    avant = avant.trimmed();
    if (avant.startsWith(QStringLiteral("::"))) {
        const qsizetype fin = avant.indexOf(QStringLiteral("::"), 2);
        if (fin > 0) avant = avant.mid(fin + 2);
    }
    const QString fmt = format(avant, QStringLiteral("moodle"));
    if (ouvre < 0) {
        c.refuser(numero, texteAuFormat(avant, fmt),
                  QStringLiteral("c'est un texte sans réponses (une description), pas une question"));
        return;
    }
    const qsizetype ferme = s.indexOf(QLatin1Char('}'), ouvre + 1);
    QString reponses = s.mid(ouvre + 1, ferme < 0 ? -1 : ferme - ouvre - 1);
    const QString apres = ferme < 0 ? QString() : s.mid(ferme + 1).trimmed();
    // An answer set in the middle of the text leaves a blank there.
    QStringList images;
    QString question = texteAuFormat(avant, fmt, &images);
    if (!apres.isEmpty()) {
        const QString suite = texteAuFormat(apres, fmt, &images);
        question += QStringLiteral(" _____") +
                    (QStringLiteral(".,;:!?").contains(suite.left(1)) && !suite.isEmpty() ? QString() : QStringLiteral(" ")) +
                    suite;
        question = question.trimmed();
    }
    if (ferme < 0) {
        c.refuser(numero, question, QStringLiteral("l'accolade de ses réponses n'est pas fermée"));
        return;
    }

    QStringList notes;
    imagesNonImportees(images, QString(), notes);
    QString aide;
    const qsizetype generale = reponses.indexOf(QStringLiteral("####"));
    if (generale >= 0) {
        QString a = reponses.mid(generale + 4);
        QStringList imagesAide;
        aide = texteAuFormat(a, format(a, fmt), &imagesAide);
        imagesNonImportees(imagesAide, QStringLiteral(" de son texte d'aide"), notes);
        reponses = reponses.left(generale);
    }
    const QString r = reponses.trimmed();
    if (r.isEmpty()) {
        c.refuser(numero, question, QStringLiteral("c'est une question ouverte (composition), sans réponses à cocher"));
        return;
    }
    if (r.startsWith(QLatin1Char('#'))) {
        c.refuser(numero, question, QStringLiteral("c'est une question de type « numérique », et DOV n'a que des "
                                                   "questions à choix multiples"));
        return;
    }
    static const QRegularExpression vraiFaux(QStringLiteral("^(T|F|TRUE|FALSE)\\s*(#.*)?$"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = vraiFaux.match(r); m.hasMatch()) {
        const bool vrai = m.captured(1).toUpper().startsWith(QLatin1Char('T'));
        c.question(numero, question, aide, {{QStringLiteral("Vrai"), vrai ? 100.0 : 0.0}, {QStringLiteral("Faux"), vrai ? 0.0 : 100.0}},
                   std::nullopt, b.nomImage, notes);
        return;
    }

    // The answers: each from its "=" or "~" to the next.
    std::vector<ReponseLue> lues;
    bool tilde = false, fleche = false;
    QStringList imagesReponses;
    for (qsizetype i = 0; i < r.size();) {
        const QChar m = r[i];
        if (m != QLatin1Char('=') && m != QLatin1Char('~')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < r.size() && r[j] != QLatin1Char('=') && r[j] != QLatin1Char('~')) ++j;
        QString a = r.mid(i + 1, j - i - 1);
        i = j;
        tilde = tilde || m == QLatin1Char('~');
        ReponseLue lue;
        lue.fraction = m == QLatin1Char('=') ? 100 : 0;
        static const QRegularExpression poids(QStringLiteral("^\\s*%(-?[0-9]+(?:[.,][0-9]*)?)%"));
        if (const QRegularExpressionMatch p = poids.match(a); p.hasMatch()) {
            lue.fraction = p.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            a = a.mid(p.capturedEnd());
        }
        const qsizetype diese = a.indexOf(QLatin1Char('#'));
        if (diese >= 0) a = a.left(diese);
        if (m == QLatin1Char('=') && a.contains(QStringLiteral("->"))) fleche = true;
        QStringList sources;
        lue.texte = texteAuFormat(a, format(a, fmt), &sources);
        imagesNonImportees(sources, QStringLiteral(" de sa réponse %1").arg(lues.size() + 1), imagesReponses);
        lues.push_back(std::move(lue));
    }
    // As the platform reads GIFT: a "~" makes the question a multiple
    // choice, whatever "->" its answers hold; without one, a "=" answer
    // with "->" makes it a matching question.
    if (fleche && !tilde) {
        c.refuser(numero, question, QStringLiteral("c'est une question de type « appariement », et DOV n'a que des "
                                                   "questions à choix multiples"));
        return;
    }
    if (!tilde) {
        c.refuser(numero, question, QStringLiteral("c'est une question de type « réponse courte », et DOV n'a que des "
                                                   "questions à choix multiples"));
        return;
    }
    notes += imagesReponses;
    notes += notesRefusees(lues);
    c.question(numero, question, aide, lues, std::nullopt, b.nomImage, notes);
}

}  // namespace

Importation importerGift(std::string_view octets, const Texte& nomFichier) {
    if (octets.size() > kTailleFichierMax) return Collecte::illisible(messageTropGrand(nomFichier));
    if (octets.substr(0, 3) == "\xEF\xBB\xBF") octets.remove_prefix(3);
    Collecte c(nomFichier);
    QString texte = texteDuFichier(octets, nomFichier, c);
    // Line breaks as '\n', other control characters as blanks from the
    // start, so that they are trimmed like blanks.
    texte = nettoyer(texte, false);

    int numero = 0;
    Bloc bloc;
    QString image;
    auto finir = [&] {
        if (!bloc.texte.trimmed().isEmpty()) lireBloc(c, bloc, ++numero);
        bloc = Bloc();
    };
    for (const QString& ligne : texte.split(QLatin1Char('\n'))) {
        const QString nue = ligne.trimmed();
        if (nue.startsWith(QStringLiteral("//"))) {
            if (ligne.startsWith(kImage)) bloc.nomImage = ligne.mid(kImage.size()).trimmed();
            continue;
        }
        if (nue.isEmpty()) {
            finir();
            continue;
        }
        if (bloc.texte.isEmpty() && nue.startsWith(QStringLiteral("$CATEGORY:"))) {
            c.categorie(titreCategorie(nue.mid(10).trimmed()));
            bloc = Bloc();
            continue;
        }
        if (!bloc.texte.isEmpty()) bloc.texte += QLatin1Char('\n');
        bloc.texte += ligne;
    }
    finir();
    return c.fin();
}

}  // namespace dov::echange
