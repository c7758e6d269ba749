/*
 * Carries texts and pictures between the catalogue's own form and the forms used outside it:
 * Unicode strings, HTML, raw image bytes. One rule for splitting lines serves both the HTML writer
 * and the short excerpts. The HTML writer and the HTML reader are a pair: how one writes blanks
 * and breaks depends on how the other folds them, so they must change together. The reader makes a
 * single pass and feeds characters, blanks and breaks to a small builder that holds the folding
 * rules. Pictures go through the bitmap decoder or Qt's readers and come out as 32-bit pixels
 * without transparency, or as a null image with a reason in French.
 */
#include "echange/textes.h"

#include "echange/messages.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <cstring>
#include <optional>

namespace dov::echange {

// The complete UTF-8 form is preferred when the text has one. Otherwise each unit of the text is
// mapped by versUnicode to a single UTF-16 unit, so the result is as long as t.
QString enUnicode(const Texte& t) {
    if (const std::string* c = t.complet()) return QString::fromUtf8(c->data(), static_cast<qsizetype>(c->size()));
    QString s;
    s.reserve(static_cast<qsizetype>(t.size()));
    for (std::size_t i = 0; i < t.size(); ++i) s += QChar(static_cast<char16_t>(versUnicode(t[i])));
    return s;
}

QString depuisUtf8(std::string_view octets, bool* valide) {
    // Qt's own fromUtf8 drops a byte-order mark at the start.
    // Stateless: a sequence cut short at the end is an error, not a wait for
    // more bytes.
    QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    // The call on d returns a proxy, and the bytes are decoded only when it is converted to a
    // QString. The result must therefore be a QString, not auto, or hasError below would be read
    // before any decoding. Bytes that are not valid become replacement characters and do not stop
    // the decoding.
    QString s = d(QByteArrayView(octets.data(), static_cast<qsizetype>(octets.size())));
    if (valide) *valide = !d.hasError();
    return s;
}

// The list has at least one element: an empty text gives one empty line, and a text that ends with
// a break gives an empty last line. Callers count on this.
QStringList lignes(const Texte& t) {
    // Over the whole form when the text has one: every character is kept.
    const QString o = enUnicode(t);
    QStringList r;
    // Each line made at its length at once, not a character at a time.
    qsizetype debut = 0, i = 0;
    while (i < o.size()) {
        const QChar c = o[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            ++i;
            continue;
        }
        // CR... LF, CR..., LF: one break.
        r += o.mid(debut, i - debut);
        while (i < o.size() && o[i] == QLatin1Char('\r')) ++i;
        // At most one LF is taken after the run of CRs: "a\r\r\nb" gives "a" and "b", while
        // "a\n\nb" keeps its empty middle line.
        if (i < o.size() && o[i] == QLatin1Char('\n')) ++i;
        debut = i;
    }
    r += o.mid(debut);
    return r;
}

// Breaks are expected as LF and leave as CR LF. The count in remplaces is added to, not reset, so
// a caller can total several texts; it must start from a value the caller has set.
Texte versTexte(QStringView s, int& remplaces) {
    QString u;
    u.reserve(s.size());
    // Going through code points makes a surrogate pair one character, so that it is looked up and
    // counted once.
    for (const char32_t c : s.toUcs4()) {
        if (c == '\n') {
            u += QStringLiteral("\r\n");
            continue;
        }
        if (!dansWindows1252(c)) ++remplaces;
        // Not QString::fromUcs4, which would drop a U+FEFF.
        if (c > 0xFFFF) {
            u += QChar(QChar::highSurrogate(c));
            u += QChar(QChar::lowSurrogate(c));
        } else {
            u += QChar(static_cast<char16_t>(c));
        }
    }
    // Every character is kept; the question files hold the stand-ins.
    return Texte::depuisUtf8(u.toUtf8().toStdString());
}

// CR LF is replaced before lone CRs; in the other order each CR LF would become two breaks. With
// uneLigne, simplified() also turns tabs and breaks into single spaces and trims both ends.
// Without it they stay, as do leading and trailing blanks.
QString nettoyer(QString s, bool uneLigne) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The other control characters are blanks: no box shows them; nor a
    // zero-width no-break space (a byte-order mark).
    for (QChar& c : s)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) || c.unicode() == 0xFEFF)
            c = QLatin1Char(' ');
    if (uneLigne) s = s.simplified();
    return s;
}

// ---------------------------------------------------------------------------
// HTML

QString versHtml(const Texte& t) {
    // The output is made to survive depuisHtml. For instance "a  b" becomes "a &nbsp;b": the plain
    // space is folded to one, the no-break one is kept as a character, and two spaces come back. A
    // text "a" followed by a break becomes "a<br><br>", which is read as two breaks, less the one
    // dropped at the end.
    QString h;
    bool premiere = true;
    const QStringList l = lignes(t);
    for (const QString& ligne : l) {
        if (!premiere) h += QStringLiteral("<br>");
        premiere = false;
        for (qsizetype i = 0; i < ligne.size(); ++i) {
            const QChar c = ligne[i];
            switch (c.unicode()) {
                case '&': h += QStringLiteral("&amp;"); break;
                case '<': h += QStringLiteral("&lt;"); break;
                case '>': h += QStringLiteral("&gt;"); break;
                case '"': h += QStringLiteral("&quot;"); break;
                case '\t': h += QStringLiteral("&#9;"); break;
                case ' ':
                    // HTML folds these; written as they are, the text would
                    // not come back.
                    if (i == 0 || i + 1 == ligne.size() || ligne[i - 1] == QLatin1Char(' '))
                        h += QStringLiteral("&nbsp;");
                    else
                        h += c;
                    break;
                case 0xA0: h += QStringLiteral("&nbsp;"); break;
                default:
                    // XML cannot hold control characters, even escaped; HTML
                    // references to them can be written.
                    if (c.unicode() < 0x20) h += QStringLiteral("&#%1;").arg(c.unicode());
                    else h += c;
            }
        }
    }
    // A browser shows no line for the last <br> of a text: an empty last
    // line needs one more.
    if (l.size() > 1 && l.back().isEmpty()) h += QStringLiteral("<br>");
    return h;
}

namespace {

// Names are stored without "&" and ";" and are case-sensitive, since "Eacute" and "eacute" are
// different letters. The table is built at the first call and shared afterwards.
const QHash<QString, char32_t>& entites() {
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        // The Latin-1 entities, U+00A0 to U+00FF in order.
        static const char* const latin1[] = {
            "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
            "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
            "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
            "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
            "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
            "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
            "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
            "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
            "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
            "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
        // The code point comes from the position alone: "Eacute" is at index 41, so 0xA0 + 41 =
        // 0xC9. Adding, removing or moving a name would shift the ones after it.
        for (std::size_t i = 0; i < std::size(latin1); ++i)
            t.insert(QString::fromLatin1(latin1[i]), static_cast<char32_t>(0xA0 + i));
        static const std::pair<const char*, char32_t> autres[] = {
            {"amp", '&'},        {"lt", '<'},         {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
            {"euro", 0x20AC},    {"hellip", 0x2026},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},
            {"rdquo", 0x201D},   {"sbquo", 0x201A},   {"bdquo", 0x201E},  {"ndash", 0x2013},  {"mdash", 0x2014},
            {"OElig", 0x152},    {"oelig", 0x153},    {"Scaron", 0x160},  {"scaron", 0x161},  {"Yuml", 0x178},
            {"bull", 0x2022},    {"trade", 0x2122},   {"dagger", 0x2020}, {"Dagger", 0x2021}, {"permil", 0x2030},
            {"lsaquo", 0x2039},  {"rsaquo", 0x203A},  {"circ", 0x2C6},    {"tilde", 0x2DC},   {"fnof", 0x192},
            {"thinsp", 0x2009},  {"ensp", 0x2002},    {"emsp", 0x2003}};
        for (const auto& [nom, c] : autres) t.insert(QString::fromLatin1(nom), c);
        return t;
    }();
    return table;
}

// The no-break space is left out on purpose: it must reach Rendu as a character, not as a blank
// that folds.
bool estBlanc(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

// The comparison is exact, so the name must already be in lower case. "br", "td" and "th" are not
// here because depuisHtml treats them differently.
bool estBloc(QStringView nom) {
    static const char* const blocs[] = {"p",  "div", "li", "ul", "ol",  "h1",         "h2",      "h3",
                                        "h4", "h5",  "h6", "tr", "table", "blockquote", "pre",     "hr",
                                        "dd", "dt",  "dl", "section", "article", "header", "footer"};
    for (const char* b : blocs)
        if (nom == QLatin1String(b)) return true;
    return false;
}

// The text a browser shows, built character by character: blanks from the
// source are folded and never start or end a line.
class Rendu {
public:
    // Only a note is taken. The space is written when a character follows on the same line, so a
    // run of blanks gives one space and blanks before a break or the end of the text give none.
    void blanc() { enAttente_ = true; }
    void caractere(char32_t c) {
        if (enAttente_ && !debutDeLigne()) texte_ += QLatin1Char(' ');
        enAttente_ = false;
        // The change comes after the pending blank is dealt with, and the space is written at
        // once. No-break spaces are thus neither folded together nor dropped at the start of a
        // line.
        if (c == 0xA0) c = ' ';
        // Not QString::fromUcs4, which would drop a U+FEFF.
        if (c > 0xFFFF) {
            texte_ += QChar(QChar::highSurrogate(c));
            texte_ += QChar(QChar::lowSurrogate(c));
        } else {
            texte_ += QChar(static_cast<char16_t>(c));
        }
    }
    // Unlike sautDeBloc, this adds a break even at the start of a line, so two <br> in a row leave
    // an empty line.
    void saut() {
        enAttente_ = false;
        texte_ += QLatin1Char('\n');
    }
    // The end or start of a block: a line break unless one is there.
    void sautDeBloc() {
        enAttente_ = false;
        if (debutDeLigne()) return;
        texte_ += QLatin1Char('\n');
    }
    // A browser shows no empty line for the break that ends the text, be it
    // a block's end or a last <br>.
    QString fin() {
        // Only one break goes: "a<br><br>" keeps one of its two, which is what versHtml expects
        // for an empty last line.
        if (texte_.endsWith(QLatin1Char('\n'))) texte_.chop(1);
        return texte_;
    }

private:
    // The start of the text counts as the start of a line, so an opening <p> adds no break and
    // leading blanks are dropped.
    bool debutDeLigne() const { return texte_.isEmpty() || texte_.back() == QLatin1Char('\n'); }
    QString texte_;
    bool enAttente_ = false;
};

// The value of one attribute in a tag's text (after its name).
std::optional<QString> attribut(QStringView tag, QStringView nom) {
    qsizetype i = 0;
    const qsizetype n = tag.size();
    // Each turn reads one name and its value, if it has one. Values are consumed whole, so a
    // "src=" inside a quoted value of another attribute is not taken for the attribute itself.
    while (i < n) {
        while (i < n && (estBlanc(tag[i]) || tag[i] == QLatin1Char('/'))) ++i;
        const qsizetype debut = i;
        while (i < n && !estBlanc(tag[i]) && tag[i] != QLatin1Char('=') && tag[i] != QLatin1Char('/')) ++i;
        const QStringView cle = tag.mid(debut, i - debut);
        while (i < n && estBlanc(tag[i])) ++i;
        QStringView valeur;
        if (i < n && tag[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && estBlanc(tag[i])) ++i;
            if (i < n && (tag[i] == QLatin1Char('"') || tag[i] == QLatin1Char('\''))) {
                const QChar q = tag[i++];
                const qsizetype d = i;
                while (i < n && tag[i] != q) ++i;
                valeur = tag.mid(d, i - d);
                if (i < n) ++i;
            } else {
                // A bare value ends at a blank only. Slashes belong to it, as in src=a/b.png.
                const qsizetype d = i;
                while (i < n && !estBlanc(tag[i])) ++i;
                valeur = tag.mid(d, i - d);
            }
        }
        // The first match wins, whatever its case. An attribute without a value gives an empty
        // string, which differs from the nullopt of an absent one.
        if (cle.compare(nom, Qt::CaseInsensitive) == 0) return valeur.toString();
        if (i == debut) ++i;
    }
    return std::nullopt;
}

// An entity at s[i] ('&'): its character and its length, or 0.
qsizetype entite(QStringView s, qsizetype i, char32_t& c) {
    const qsizetype fin = s.indexOf(QLatin1Char(';'), i + 1);
    // At most 11 characters may stand between "&" and ";". This keeps a plain "&" from being
    // paired with a semicolon far along in the text.
    if (fin < 0 || fin - i > 12) return 0;
    const QStringView nom = s.mid(i + 1, fin - i - 1);
    if (nom.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint v = nom.size() > 1 && (nom[1] == QLatin1Char('x') || nom[1] == QLatin1Char('X'))
                           ? nom.mid(2).toUInt(&ok, 16)
                           : nom.mid(1).toUInt(&ok, 10);
        // Zero, surrogates and numbers beyond the last code point are not characters. Returning 0
        // makes the caller write the "&" as ordinary text.
        if (!ok || v == 0 || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000)) return 0;
        c = v;
        return fin - i + 1;
    }
    const auto it = entites().constFind(nom.toString());
    if (it == entites().constEnd()) return 0;
    c = *it;
    // The length covers both "&" and ";": "&eacute;" gives 8, and the caller moves on by that
    // much.
    return fin - i + 1;
}

}  // namespace

// Malformed HTML is not an error: whatever cannot be read as a tag or an entity stays as text. For
// example "<p>a &amp; b</p><p>c<br></p>" gives "a & b", a break, then "c": the second <p> and the
// last </p> find a break already there, and the final break is dropped. Without a list in images,
// <img> tags leave no trace.
QString depuisHtml(QStringView s, QStringList* images) {
    Rendu r;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('<') && i + 1 < n) {
            if (s.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype fin = s.indexOf(QLatin1String("-->"), i + 4);
                // A comment left open hides the rest of the text, as does a tag without its ">"
                // below.
                i = fin < 0 ? n : fin + 3;
                continue;
            }
            const QChar d = s[i + 1];
            // A "<" followed by anything else is text, so "a < b" and "3<5" keep theirs.
            if (d.isLetter() || d == QLatin1Char('/') || d == QLatin1Char('!') || d == QLatin1Char('?')) {
                const qsizetype fin = s.indexOf(QLatin1Char('>'), i + 1);
                if (fin < 0) {
                    i = n;
                    continue;
                }
                QStringView tag = s.mid(i + 1, fin - i - 1);
                const bool fermeture = tag.startsWith(QLatin1Char('/'));
                if (fermeture) tag = tag.mid(1);
                qsizetype k = 0;
                while (k < tag.size() && (tag[k].isLetterOrNumber())) ++k;
                const QString nom = tag.left(k).toString().toLower();
                // The position moves past the tag before its name is looked at; the script and
                // style case then moves it further. A tag that matches no case adds nothing, so
                // "a<b>b</b>" reads as "ab".
                i = fin + 1;
                if (nom == QLatin1String("br")) {
                    r.saut();
                } else if (estBloc(nom)) {
                    r.sautDeBloc();
                } else if (nom == QLatin1String("td") || nom == QLatin1String("th")) {
                    // An opening cell counts as a blank, so "<td>a</td><td>b</td>" gives "a b" and
                    // not "ab". The row itself is a block and brings the line break.
                    if (!fermeture) r.blanc();
                } else if (nom == QLatin1String("img") && images) {
                    // The address goes through depuisHtml to resolve its entities: "a&amp;b.png"
                    // is listed as "a&b.png".
                    if (const auto src = attribut(tag.mid(k), u"src")) *images += depuisHtml(*src);
                } else if (!fermeture && (nom == QLatin1String("script") || nom == QLatin1String("style"))) {
                    // What lies between the tags is code, not text, and may contain "<", so it is
                    // skipped up to the closing tag of the same name. If there is none, the rest
                    // is dropped.
                    const qsizetype bout = s.indexOf(QLatin1String("</") + nom, i, Qt::CaseInsensitive);
                    if (bout < 0) {
                        i = n;
                    } else {
                        const qsizetype ferme = s.indexOf(QLatin1Char('>'), bout);
                        i = ferme < 0 ? n : ferme + 1;
                    }
                }
                continue;
            }
        }
        if (estBlanc(c)) {
            r.blanc();
            ++i;
            continue;
        }
        if (c == QLatin1Char('&')) {
            char32_t e = 0;
            if (const qsizetype l = entite(s, i, e)) {
                r.caractere(e);
                i += l;
                continue;
            }
        }
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            r.caractere(QChar::surrogateToUcs4(c, s[i + 1]));
            i += 2;
            continue;
        }
        r.caractere(c.unicode());
        ++i;
    }
    return r.fin();
}

// ---------------------------------------------------------------------------
// Pictures

namespace {

// Larger than any picture of a questionnaire; a file that claims more is not
// read.
constexpr qint64 kPixelsImageMax = qint64{1} << 24;

QImage surBlanc(QImage image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    // ARGB32 holds colours not yet multiplied by their alpha, which the formula below needs; with
    // premultiplied pixels alpha would count twice.
    image = image.convertToFormat(QImage::Format_ARGB32);
    QImage r(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(r.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(s[x]);
            // Adding 127 rounds the division to the nearest value. Alpha 255 gives v back, alpha 0
            // gives 255 (white), and black at alpha 128 gives (255 * 127 + 127) / 255 = 127.
            auto canal = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            d[x] = qRgb(canal(qRed(s[x])), canal(qGreen(s[x])), canal(qBlue(s[x])));
        }
    }
    return r;
}

}  // namespace

namespace {

// The picture readers' own warnings (libpng's, in English, on the error
// output) are of no use to a teacher: the reason a picture is refused is
// told in French instead. Chained to the filter in place before.
QLoggingCategory::CategoryFilter filtrePrecedent = nullptr;
void filtreImages(QLoggingCategory* c) {
    if (filtrePrecedent) filtrePrecedent(c);
    // Done after the earlier filter so that these settings have the last word. The comparison
    // covers the first 14 characters, the length of the prefix, so categories below it are
    // silenced too. Critical messages are left as they were.
    if (qstrncmp(c->categoryName(), "qt.gui.imageio", 14) == 0) {
        c->setEnabled(QtDebugMsg, false);
        c->setEnabled(QtInfoMsg, false);
        c->setEnabled(QtWarningMsg, false);
    }
}

}  // namespace

// The filter must be installed only once: a second time, installFilter would return filtreImages
// itself as the previous filter, and it would then call itself without end. The initialiser of a
// local static runs once, even with several threads.
void taireLecteursImages() {
    static const bool fait = [] {
        filtrePrecedent = QLoggingCategory::installFilter(filtreImages);
        return true;
    }();
    (void)fait;
}

// A refusal returns a null image and, when raison is given, fills it. A picture that is accepted
// is in Format_RGB32 on both paths, which versBitmap relies on to copy whole rows.
QImage decoderImage(std::string_view octets, QString* raison) {
    auto refus = [raison](const QString& r) {
        if (raison) *raison = r;
        return QImage();
    };
    if (octets.empty()) return refus(QStringLiteral("le fichier est vide"));
    if (octets.size() >= 2 && octets[0] == 'B' && octets[1] == 'M') {
        dov::bmp::Image lue;
        if (!dov::bmp::decoder(octets, lue)) return refus(QStringLiteral("ce n'est pas un bitmap lisible"));
        if (lue.largeur * static_cast<qint64>(lue.hauteur) > kPixelsImageMax)
            return refus(QStringLiteral("l'image est trop grande"));
        QImage image(lue.largeur, lue.hauteur, QImage::Format_RGB32);
        for (int y = 0; y < lue.hauteur; ++y)
            std::memcpy(image.scanLine(y), &lue.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(lue.largeur)],
                        static_cast<std::size_t>(lue.largeur) * 4);
        return image;
    }
    taireLecteursImages();
    // The bytes are not copied: octets must stay alive as long as donnees and the reader on it,
    // which holds here because both end with the function.
    QByteArray donnees = QByteArray::fromRawData(octets.data(), static_cast<qsizetype>(octets.size()));
    QBuffer tampon(&donnees);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon);
    // Whether the format was recognised only serves to choose the message given by erreurImage.
    const bool connu = !QImageReader::imageFormat(&tampon).isEmpty();
    tampon.seek(0);
    // The size is asked for before read(), so a picture that announces too many pixels is refused
    // without being decoded.
    const QSize taille = lecteur.size();
    if (!taille.isValid()) return refus(erreurImage(lecteur.error(), connu));
    // The product is computed in 64 bits, as two int sides could overflow. The limit on pixels is
    // 1 << 24, that is 4096 by 4096, so two sides that each pass may still be refused together.
    if (taille.width() > dov::bmp::kCoteMax || taille.height() > dov::bmp::kCoteMax ||
        qint64{taille.width()} * taille.height() > kPixelsImageMax)
        return refus(QStringLiteral("l'image est trop grande"));
    QImage image = lecteur.read();
    if (image.isNull()) return refus(erreurImage(lecteur.error(), connu));
    // Checked again on the decoded picture, whose size need not be the one announced.
    if (qint64{image.width()} * image.height() > kPixelsImageMax) return refus(QStringLiteral("l'image est trop grande"));
    return surBlanc(std::move(image));
}

// On failure image is left untouched and raison, if given, holds the reason. On success the rows
// are stored from the top, one after the other, so pixel (x, y) is at y * largeur + x.
bool versBitmap(const QByteArray& octets, dov::bmp::Image& image, QString* raison) {
    const QImage lue =
        decoderImage(std::string_view(octets.constData(), static_cast<std::size_t>(octets.size())), raison);
    if (lue.isNull()) return false;
    image.largeur = lue.width();
    image.hauteur = lue.height();
    image.pixels.resize(static_cast<std::size_t>(lue.width()) * static_cast<std::size_t>(lue.height()));
    for (int y = 0; y < lue.height(); ++y)
        std::memcpy(&image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(lue.width())],
                    lue.constScanLine(y), static_cast<std::size_t>(lue.width()) * 4);
    // The top byte of an RGB32 pixel carries no colour. Setting it to FF makes pixels of the same
    // colour equal as numbers.
    for (std::uint32_t& p : image.pixels) p |= 0xFF000000u;
    return true;
}

// A null image writes nothing, so the result is then empty.
QByteArray enPng(const QImage& image) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

// Five decimals at most, with a point whatever the locale: 100.0 / 3 gives "33.33333". For 100,
// "100.00000" loses zeros only as far as the point, then the point, so the zeros of the whole part
// remain. A tiny negative number rounds to "-0", which becomes "0".
QString enPourcentage(double v) {
    QString s = QString::number(v, 'f', 5);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

// Only the first line is used, with its blanks folded. Beyond 40 UTF-16 units it is cut, and a
// blank left at the cut is removed before the ellipsis is added.
Texte extrait(const Texte& question) {
    QString premiere = lignes(question).value(0).simplified();
    if (premiere.size() > 40) premiere = premiere.left(40).trimmed() + QChar(0x2026);
    // versTexte needs a counter; its total is not used here.
    int remplaces = 0;
    return "« "_t + versTexte(premiere, remplaces) + " »"_t;
}

}  // namespace dov::echange
