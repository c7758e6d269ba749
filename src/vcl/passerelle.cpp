#include "vcl/passerelle.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "vcl/controles.h"
#include "vcl/essai.h"
#include "vcl/zoom.h"

namespace vcl {

namespace {

// The UTF-16 unit of each Windows-1252 byte.
struct TableUnicode {
    char16_t u[256];
    TableUnicode() {
        for (int b = 0; b < 256; ++b) u[b] = static_cast<char16_t>(dov::versUnicode(static_cast<unsigned char>(b)));
    }
};
const TableUnicode& tableUnicode() {
    static const TableUnicode table;
    return table;
}

}  // namespace

QString versQt(const dov::Texte& t) {
    // A text with characters the code page lacks shows them all.
    if (const std::string* c = t.complet()) return QString::fromUtf8(c->data(), static_cast<qsizetype>(c->size()));
    const char16_t* u = tableUnicode().u;
    QString s(static_cast<qsizetype>(t.size()), Qt::Uninitialized);
    QChar* d = s.data();
    for (const unsigned char b : t.octets()) *d++ = QChar(u[b]);
    return s;
}

dov::Texte depuisQt(const QString& s) {
    std::string r;
    r.reserve(static_cast<std::size_t>(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const unsigned char b = dov::depuisUnicode(s.at(i).unicode());
        // A character the code page lacks: the text keeps it whole, its
        // bytes hold its stand-in.
        if (b == '?' && s.at(i) != QLatin1Char('?')) return dov::Texte::depuisUtf8(s.toUtf8().toStdString());
        r += static_cast<char>(b);
    }
    return dov::Texte(std::move(r));
}

QString versQtLignes(const dov::Texte& t, std::size_t longueurMax) {
    if (const std::string* c = t.complet()) {
        // The same line breaks, over the whole form.
        QString s = QString::fromUtf8(c->data(), static_cast<qsizetype>(c->size()));
        if (longueurMax < static_cast<std::size_t>(s.size())) s.truncate(static_cast<qsizetype>(longueurMax));
        QString r;
        r.reserve(s.size());
        for (qsizetype i = 0; i < s.size();) {
            if (s.at(i) == QLatin1Char('\r')) {
                while (i < s.size() && s.at(i) == QLatin1Char('\r')) ++i;
                if (i < s.size() && s.at(i) == QLatin1Char('\n')) ++i;
                r += QLatin1Char('\n');
            } else {
                r += s.at(i++);
            }
        }
        return r;
    }
    const char16_t* u = tableUnicode().u;
    const std::string& o = t.octets();
    const std::size_t n = std::min(o.size(), longueurMax);
    QString s(static_cast<qsizetype>(n), Qt::Uninitialized);
    QChar* const debut = s.data();
    QChar* d = debut;
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(o[i]);
        if (b == '\r') {
            // Any run of CRs, with the LF after it, is one line break.
            while (i < n && o[i] == '\r') ++i;
            if (i < n && o[i] == '\n') ++i;
            *d++ = QLatin1Char('\n');
        } else {
            *d++ = QChar(u[b]);
            ++i;
        }
    }
    s.truncate(d - debut);
    return s;
}

dov::Texte depuisQtLignes(const QString& s) {
    QString normal = s;
    for (QChar& c : normal)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normal.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return depuisQt(normal);
}

QString filtreQt(const dov::Texte& filtre) {
    const QStringList morceaux = versQt(filtre).split(QLatin1Char('|'));
    QStringList filtres;
    for (qsizetype i = 0; i + 1 < morceaux.size(); i += 2) {
        QString motifs = morceaux.at(i + 1);
        motifs.replace(QLatin1Char(';'), QLatin1Char(' '));
        filtres << morceaux.at(i) + QLatin1String(" (") + motifs.trimmed() + QLatin1Char(')');
    }
    if (morceaux.size() % 2 == 1 && !morceaux.last().isEmpty()) filtres << morceaux.last();
    return filtres.join(QLatin1String(";;"));
}

TControl* controleDe(const QWidget* w) {
    if (!w) return nullptr;
    const QVariant v = w->property("vcl.controle");
    return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

}  // namespace vcl

namespace vcl {

namespace {

// The family that draws a font of this name: the first of the name and its
// stand-ins that is installed, found once. Asking Qt for families that are
// not there costs each new size and weight a search of its own.
const QStringList& familles(const Texte& nom) {
    static std::map<std::string, QStringList> trouvees;
    auto it = trouvees.find(nom.octets());
    if (it != trouvees.end()) return it->second;
    // Without the application object no font is known yet: nothing kept.
    static QStringList sansApplication;
    QStringList candidates;
    if (nom != "MS Sans Serif") candidates << versQt(nom);
    candidates << QStringLiteral("MS Sans Serif") << QStringLiteral("Microsoft Sans Serif")
               << QStringLiteral("Liberation Sans") << QStringLiteral("Arial") << QStringLiteral("DejaVu Sans");
    QStringList retenue = candidates;  // none installed: Qt chooses among them
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return sansApplication = retenue;
    // The installed families as listed, not hasFamily(): that asks the font
    // configuration to resolve each name as an alias, which costs more than
    // the search it saves.
    static const QStringList installees = [] {
        QStringList l = QFontDatabase::families();
        for (QString& f : l) f = f.section(QStringLiteral(" ["), 0, 0);  // "Family [foundry]"
        return l;
    }();
    for (const QString& famille : std::as_const(candidates)) {
        if (installees.contains(famille, Qt::CaseInsensitive)) {
            retenue = QStringList{famille};
            break;
        }
    }
    return trouvees.emplace(nom.octets(), retenue).first->second;
}

}  // namespace

QFont policeQt(const TFont& f) {
    // Each variant, once: widgets given the same font share it.
    static std::map<std::tuple<std::string, int, bool>, QFont> variantes;
    const int hauteur = f.Height > 0 ? f.Height : 11;
    const auto cle = std::tuple(f.Name.octets(), hauteur, f.Bold);
    auto it = variantes.find(cle);
    if (it != variantes.end()) return it->second;
    QFont q;
    q.setFamilies(familles(f.Name));
    q.setPixelSize(hauteur);
    q.setBold(f.Bold);
    return variantes.emplace(cle, q).first->second;
}

QFont policeEcran(const TFont& f) { return policeAuZoom(policeQt(f)); }

QFont policeAuZoom(QFont f) {
    if (zoom::pourcent() == 100) return f;
    if (f.pixelSize() > 0) f.setPixelSize(zoom::echelle(f.pixelSize()));
    else if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * zoom::pourcent() / 100.0);
    return f;
}

QColor couleurQt(TColor c) { return QColor(c.r, c.g, c.b); }

void declencher(TNotifyEvent evenement, TObject* sender) noexcept {
    if (!evenement) return;
    executer([&] { evenement(sender); });
}

std::unique_ptr<QSettings> reglagesUtilisateur(const QString& fichierDEssai) {
    if (!fichierDEssai.isEmpty()) return std::make_unique<QSettings>(fichierDEssai, QSettings::IniFormat);
    if (essai::actif()) return nullptr;
    return std::make_unique<QSettings>(QStringLiteral("Lycee Tarvinel"), QStringLiteral("DOV"));
}

}  // namespace vcl
