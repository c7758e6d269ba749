/*
 * Turns the errors of Qt's XML and image readers into French phrases for the user. An XML message
 * is known by its text alone, so it is compared with a table of templates, each tried in English
 * and in the translation the program has loaded. The name captured from the message is made
 * printable and put into the French phrase. Texts that match nothing get a general phrase, so a
 * raw reader message is not passed on. Image errors need no text matching, as their code is
 * enough.
 */
#include "echange/messages.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace dov::echange {

namespace {

// The XML reader's messages, as Qt 6 writes them, "%1" where it puts a name.
struct Traduction {
    // Serves both as the template to match and as the key for Qt's translation, so it must equal
    // Qt's source text to the character, including whether it ends with a full stop.
    const char* anglais;
    // UTF-8, without a final stop because erreurXml appends the position. It can use "%1" but not
    // "%2", since just the first captured name is filled in.
    const char* francais;
};
// Searched from top to bottom, and the first template that matches wins.
constexpr Traduction kXml[] = {
    {"Extra content at end of document.", "il y a du contenu après la fin du document"},
    {"Self-referencing entity detected.", "une entité se contient elle-même"},
    {"Recursive entity detected.", "une entité se contient elle-même"},
    {"Entity expands to more characters than the entity expansion limit.",
     "une entité donne plus de caractères que la limite permise"},
    {"Premature end of document.", "le document s'arrête avant sa fin"},
    {"Invalid document.", "le document n'est pas un document XML"},
    {"Attribute '%1' redefined.", "l'attribut « %1 » est écrit deux fois"},
    {"Unexpected '%1'.", "« %1 » n'est pas attendu ici"},
    {"Expected character data.", "du texte est attendu ici"},
    {"Invalid entity value.", "la valeur d'une entité n'est pas valable"},
    {"Invalid XML version string.", "la version XML n'est pas valable"},
    {"Unsupported XML version.", "cette version de XML n'est pas connue"},
    {"Encoding %1 is unsupported", "l'encodage « %1 » n'est pas connu"},
    {"%1 is an invalid encoding name.", "« %1 » n'est pas un nom d'encodage"},
    {"Namespace prefix '%1' not declared", "le préfixe d'espace de noms « %1 » n'est pas déclaré"},
    {"Illegal namespace declaration.", "une déclaration d'espace de noms n'est pas valable"},
    {"Unexpected character '%1' in public id literal.",
     "le caractère « %1 » n'est pas permis dans un identifiant public"},
    {"Encountered incorrectly encoded content.", "des caractères sont mal encodés"},
    {"Sequence ']]>' not allowed in content.", "la suite « ]]> » n'est pas permise dans le texte"},
    {"The standalone pseudo attribute must appear after the encoding.",
     "l'attribut « standalone » doit suivre l'encodage"},
    {"Invalid attribute in XML declaration.", "un attribut de la déclaration XML n'est pas valable"},
    {"Invalid attribute in XML declaration: %1 = %2", "un attribut de la déclaration XML n'est pas valable"},
    {"Standalone accepts only yes or no.", "« standalone » ne prend que « yes » ou « no »"},
    {"Invalid XML character.", "un caractère n'est pas permis en XML"},
    {"Start tag expected.", "une balise ouvrante est attendue"},
    {"Invalid XML name.", "un nom d'élément ou d'attribut n'est pas valable"},
    {"Entity '%1' not declared.", "l'entité « %1 » n'est pas déclarée"},
    {"Invalid character reference.", "une référence de caractère n'est pas valable"},
    {"XML declaration not at start of document.", "la déclaration XML n'est pas au début du document"},
    {"%1 is an invalid processing instruction name.", "« %1 » n'est pas un nom d'instruction de traitement"},
    {"Invalid processing instruction name.", "un nom d'instruction de traitement n'est pas valable"},
    {"Opening and ending tag mismatch.", "une balise fermante ne correspond pas à la balise ouverte"},
    {"Reference to unparsed entity '%1'.", "l'entité « %1 » ne peut pas être lue ici"},
    {"Reference to external entity '%1' in attribute value.",
     "l'entité externe « %1 » n'est pas permise dans un attribut"},
    {"NDATA in parameter entity declaration.", "NDATA n'est pas permis dans une entité paramètre"},
};

// The names the reader gives in its messages; they stay as they are unless
// they are English words.
QString nomLu(QString nom) {
    nom.replace(QStringLiteral("end of file"), QStringLiteral("fin du fichier"));
    // A control character shows as nothing: its code is shown instead.
    QString r;
    // The code is padded to four hexadecimal digits: an escape character (0x1B) shows as "U+001B".
    for (const QChar c : nom)
        r += c.unicode() < 0x20 || c.unicode() == 0x7F
                 ? QStringLiteral("U+") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper()
                 : QString(c);
    return r;
}

}  // namespace

namespace {

// Whether t is the message modele with its "%n" filled in; the first name
// put there in nom.
bool correspond(const QString& modele, const QString& t, QString& nom) {
    // Without a placeholder a plain comparison is enough. nom is cleared so that no earlier
    // capture remains in it.
    if (!modele.contains(QLatin1String("%1"))) {
        nom.clear();
        return t == modele;
    }
    // The text with each "%n" as a group.
    QString motif;
    static const QRegularExpression marque(QStringLiteral("%[12]"));
    qsizetype depuis = 0;
    // The fixed stretches are escaped so that their stops and brackets match literally, and each
    // marker becomes a group. "Attribute '%1' redefined." thus matches "Attribute 'id' redefined."
    // and captures "id".
    for (QRegularExpressionMatchIterator it = marque.globalMatch(modele); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        motif += QRegularExpression::escape(modele.mid(depuis, m.capturedStart() - depuis)) + QStringLiteral("(.*)");
        depuis = m.capturedEnd();
    }
    // The text after the last marker; without it the pattern would end too soon and its final
    // anchor would refuse the message.
    motif += QRegularExpression::escape(modele.mid(depuis));
    // Anchored at both ends so that a template cannot match inside a longer message. The dot must
    // match line breaks too, because the character the reader reports may itself be one.
    const QRegularExpressionMatch m =
        QRegularExpression(QLatin1Char('^') + motif + QLatin1Char('$'), QRegularExpression::DotMatchesEverythingOption)
            .match(t);
    if (!m.hasMatch()) return false;
    nom = m.captured(1);
    return true;
}

// The reader's message as Qt writes it: in English, or in the language of
// the translation the program loaded (Qt's own French).
QStringList formesDe(const char* anglais) {
    // translate returns its source text when no translation is loaded, so the list then holds the
    // English form alone. It is asked at each call, which follows a translator installed later.
    QStringList formes{QString::fromLatin1(anglais)};
    const QString traduit = QCoreApplication::translate("QXmlStream", anglais);
    if (traduit != formes.front()) formes += traduit;
    return formes;
}

}  // namespace

// Tries the table first, then the "Expected" message, then falls back on a general phrase. Despite
// the parameter's name, the text may also be in the language of the loaded translation.
QString erreurXmlEnFrancais(const QString& anglais) {
    const QString t = anglais.trimmed();
    for (const Traduction& tr : kXml) {
        for (const QString& modele : formesDe(tr.anglais)) {
            QString nom;
            if (!correspond(modele, t, nom)) continue;
            // The English template decides whether there is a name to insert, even if the
            // translated form was the one that matched.
            if (!QString::fromLatin1(tr.anglais).contains(QLatin1String("%1"))) return QString::fromUtf8(tr.francais);
            // The reader names no character it cannot show.
            if (nom.isEmpty() && QString::fromLatin1(tr.anglais).startsWith(QLatin1String("Unexpected")))
                return QStringLiteral("un caractère qui n'est pas permis en XML est là");
            return QString::fromUtf8(tr.francais).arg(nomLu(nom));
        }
    }
    // "Expected %1, but got '%2'.": what was found is what the teacher can
    // look for.
    for (const QString& modele : formesDe("Expected %1, but got '%2'.")) {
        // Here the whole template is escaped before the markers are replaced. Escaping also puts a
        // backslash before "%", so the markers have to be searched for in their escaped form.
        QString motif = QRegularExpression::escape(modele);
        motif.replace(QRegularExpression::escape(QStringLiteral("%1")), QStringLiteral("(.*)"));
        motif.replace(QRegularExpression::escape(QStringLiteral("%2")), QStringLiteral("(.*)"));
        const QRegularExpression attendu(QLatin1Char('^') + motif + QLatin1Char('$'),
                                         QRegularExpression::DotMatchesEverythingOption);
        // This message is kept out of the table because correspond hands back the first name, the
        // one expected. The last group is what was found: "Expected '>', but got 'a'." gives "« a
        // » n'est pas attendu ici".
        if (const QRegularExpressionMatch m = attendu.match(t); m.hasMatch())
            return QStringLiteral("« %1 » n'est pas attendu ici").arg(nomLu(m.captured(m.lastCapturedIndex())));
    }
    // Also the answer for a message that a later Qt words differently, until the table has its new
    // text.
    return QStringLiteral("le XML est mal formé");
}

// To be called once the reader has stopped on an error. Without one the message is empty, and the
// result would still say that the XML is malformed.
QString erreurXml(const QXmlStreamReader& x) {
    QString raison;
    // These two codes settle the phrase by themselves. The others, including errors raised by the
    // program with raiseError, go through the message table, where an unlisted text ends as the
    // general phrase.
    switch (x.error()) {
        case QXmlStreamReader::PrematureEndOfDocumentError:
            raison = QStringLiteral("le document s'arrête avant sa fin");
            break;
        case QXmlStreamReader::UnexpectedElementError:
            raison = QStringLiteral("un élément n'est pas attendu ici");
            break;
        default: raison = erreurXmlEnFrancais(x.errorString());
    }
    // Qt counts lines from 1 but columns from 0, so an error at the very start reads "(ligne 1,
    // colonne 0)".
    return QStringLiteral("%1 (ligne %2, colonne %3)").arg(raison).arg(x.lineNumber()).arg(x.columnNumber());
}

// formatConnu says that the caller already recognised the format. Calling the format unknown would
// then mislead, so the three errors about content all become damaged data. A missing or unreadable
// file keeps its own phrase either way.
QString erreurImage(QImageReader::ImageReaderError erreur, bool formatConnu) {
    if (formatConnu && (erreur == QImageReader::UnknownError || erreur == QImageReader::InvalidDataError ||
                        erreur == QImageReader::UnsupportedFormatError))
        return QStringLiteral("les données de l'image sont abîmées");
    // There is no default label, so a compiler can warn when the enumeration gains a value; such a
    // value still reaches the general phrase below. UnknownError arrives here only when the format
    // was not recognised.
    switch (erreur) {
        case QImageReader::FileNotFoundError: return QStringLiteral("le fichier n'existe pas");
        case QImageReader::DeviceError: return QStringLiteral("le fichier ne peut pas être lu");
        case QImageReader::UnsupportedFormatError: return QStringLiteral("ce n'est pas une image d'un format connu");
        case QImageReader::InvalidDataError: return QStringLiteral("les données de l'image sont abîmées");
        case QImageReader::UnknownError: break;
    }
    return QStringLiteral("l'image ne peut pas être lue");
}

}  // namespace dov::echange
