// The paper version, painted page by page. Each question is laid out on its
// own (one QTextLayout per line of each of its texts) and measured before it
// is placed: a question that fits on a page is never split, and one longer
// than a page breaks between lines, its heading always followed on the same
// page by its first answer. The work grows with the questions, whatever
// their number, and only one question's layout is held at a time.
#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

#include "echange/commun.h"
#include "echange/textes.h"
#include "questionnaire/questions.h"

namespace dov::echange {

namespace {

// Device pixels per inch of the writer; every length below is in them.
constexpr int kResolution = 300;
constexpr double px96(double v) { return v * kResolution / 96.0; }
constexpr double mm(double v) { return v * kResolution / 25.4; }

// The largest a picture shows, in pixels of 1/96 inch: 12 cm by 8 cm.
constexpr int kLargeurImage = 454;
// 12 cm is 12 / 2.54 × 96 = 453.5 pixels and 8 cm is 302.4, each rounded to a whole pixel.
constexpr int kHauteurImage = 302;

constexpr double kRetrait = px96(36);        // the texts after the number
constexpr double kCase = px96(13);           // the box ticked on paper
constexpr double kColonneLettre = px96(22);  // the box, then "A."
constexpr double kColonneTexte = px96(48);   // then the answer
constexpr double kAvantQuestion = px96(14);
constexpr double kEntreReponses = px96(3);

// i counts from 0: 0 gives A, 3 gives D, and 25 gives Z, the last index that is a letter.
QString lettre(std::size_t i) { return QString(QChar(static_cast<char16_t>('A' + i))); }

// The fonts: no ligature or other shaping of Latin text, so that the text
// copied from the PDF is the letters typed ("fi", never U+FB01).
QFont police(double points, bool gras) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setPointSizeF(points);
    f.setBold(gras);
    return f;
}

// One piece that a page break cannot cut: a line of text, a picture, a
// table row. colle: no page break right after it.
struct Morceau {
    double hauteur = 0;
    bool colle = false;
    std::function<void(QPainter&, double y)> dessiner;
};

// A text too long to be of any use on paper (only a damaged file holds one)
// prints its beginning, as the text boxes show it: what a few pages hold,
// and the time of a page or two.
constexpr qsizetype kImpressionMax = 64 * 1024;

// The text of a field on one layout, its line breaks kept; coupe tells
// when it was cut.
QString enUneMiseEnPage(const Texte& t, bool& coupe) {
    QString s = lignes(t).join(QChar::LineSeparator);
    if (s.size() > kImpressionMax) {
        s.truncate(kImpressionMax);
        s += QStringLiteral(" […]");
        coupe = true;
    }
    return s;
}

// A text laid out in one QTextLayout, each of its lines a piece. The first
// line starts at premiere, the others at suite, all end at fin; a tab in
// the text goes to tab (a number or a letter before the text).
class Paragraphes {
public:
    Paragraphes(QPaintDevice* appareil, const QFont& f) : appareil_(appareil), police_(f) {}

    void ajouter(std::vector<Morceau>& m, const QString& texte, double premiere, double suite, double fin,
                 double tab = 0, Qt::Alignment alignement = Qt::AlignLeft) {
        auto layout = std::make_shared<QTextLayout>(texte, police_, appareil_);
        QTextOption o(alignement);
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // (Qt counts a tab stop from the line's start, in pixels of 1/96 inch.)
        if (tab > 0) o.setTabArray({(tab - premiere) * 96.0 / kResolution});
        layout->setTextOption(o);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        double y = 0;
        for (QTextLine l = layout->createLine(); l.isValid(); l = layout->createLine()) {
            const double x = layout->lineCount() == 1 ? premiere : suite;
            l.setLineWidth(fin - x);
            l.setPosition(QPointF(x, y));
            y += l.height();
        }
        layout->endLayout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            Morceau p;
            p.hauteur = layout->lineAt(i).height();
            p.dessiner = [layout, i](QPainter& peintre, double yPage) {
                const QTextLine ligne = layout->lineAt(i);
                ligne.draw(&peintre, QPointF(0, yPage - ligne.y()));
            };
            m.push_back(std::move(p));
        }
    }

private:
    QPaintDevice* appareil_;
    QFont police_;
};

// Pages of a given height, filled from the top.
class Pages {
public:
    Pages(QPdfWriter& pdf, QPainter& p, double hauteur) : pdf_(pdf), p_(p), page_(hauteur), hauteur_(hauteur) {}

    double y() const { return y_; }
    // What the pieces may fill of a page, below its head.
    double hauteur() const { return hauteur_; }
    // A head painted at the top of each new page from now on, in the first
    // haut of its height (a version's letter); entete() paints it on the
    // page begun.
    void mettreEntete(std::function<void(QPainter&)> e, double haut) {
        entete_ = std::move(e);
        haut_ = haut;
        hauteur_ = page_ - haut;
    }
    void entete() {
        if (entete_) entete_(p_);
    }
    void nouvellePage() {
        pdf_.newPage();
        y_ = 0;
        entete();
    }
    void sauter(double h) {
        if (y_ > 0) y_ += h;
    }

    // The pieces of one block: on this page when they all fit, else on the
    // next when they fit on a page, else from here, breaking only where a
    // piece is not glued to the next.
    void placer(const std::vector<Morceau>& m, double espaceAvant) {
        double total = 0;
        for (const Morceau& p : m) total += p.hauteur;
        if (y_ > 0 && y_ + espaceAvant + total > hauteur_) {
            nouvellePage();
        } else {
            sauter(espaceAvant);
        }
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (i == 0 || !m[i - 1].colle) {
                // A run of glued pieces goes to the next page whole when it
                // does not fit here and fits there.
                double chaine = 0;
                for (std::size_t j = i; j < m.size(); ++j) {
                    chaine += m[j].hauteur;
                    if (!m[j].colle) break;
                }
                if (y_ > 0 && y_ + chaine > hauteur_ && chaine <= hauteur_) nouvellePage();
            }
            if (y_ > 0 && y_ + m[i].hauteur > hauteur_) nouvellePage();
            m[i].dessiner(p_, haut_ + y_);
            y_ += m[i].hauteur;
        }
    }

private:
    QPdfWriter& pdf_;
    QPainter& p_;
    double page_;
    double hauteur_;
    double y_ = 0;
    double haut_ = 0;
    std::function<void(QPainter&)> entete_;
};

// Each distinct picture decoded once and drawn as the same QImage, which
// the PDF engine embeds once; by name first, then by its bytes (two names
// of one file).
class Images {
public:
    explicit Images(const LecteurImage& lire) : lire_(lire) {}
    const QImage& image(const Texte& nom) {
        const QString cle = enUnicode(nom).toLower();
        auto n = parNom_.find(cle);
        if (n != parNom_.end()) return *n->second;
        const std::optional<std::string> octets = lire_(nom);
        const QImage* image = &vide_;
        if (octets) {
            auto o = parOctets_.find(*octets);
            if (o == parOctets_.end()) o = parOctets_.emplace(*octets, decoderImage(*octets)).first;
            image = &o->second;
        }
        parNom_.emplace(cle, image);
        return *image;
    }

private:
    const LecteurImage& lire_;
    const QImage vide_;
    std::unordered_map<QString, const QImage*> parNom_;
    std::unordered_map<std::string, QImage> parOctets_;
};

}  // namespace

std::string imprimerPdf(const QuestionnaireExporte& qe, const LecteurImage& lecteur, Avis& avis) {
    return imprimerPdf(qe, lecteur, avis, {});
}

std::string imprimerPdf(const QuestionnaireExporte& qe, const LecteurImage& lecteur, Avis& avisDonnes,
                        const std::vector<VersionPapier>& versions) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&tampon);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter);
    pdf.setResolution(kResolution);
    pdf.setTitle(enUnicode(qe.titre));
    pdf.setCreator(QStringLiteral("DOV"));

    QPainter p(&pdf);
    // Pictures compressed without loss: flat colours and line drawings
    // print as they are, never smeared by JPEG.
    p.setRenderHint(QPainter::LosslessImageRendering);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, px96(1)));
    const QRect zone = pdf.pageLayout().paintRectPixels(kResolution);
    const double largeur = zone.width();
    Pages pages(pdf, p, zone.height());

    const QFont normale = police(11, false), grasse = police(11, true);
    Paragraphes texte(&pdf, normale), gras(&pdf, grasse);
    const double ascentNormale = QFontMetricsF(normale, &pdf).ascent();
    const QString titre = enUnicode(qe.titre);
    // What one version says of a question is said once for them all.
    Avis avis;
    Images images(lecteur);
    const QFont policeVersion = police(10, true);
    const double hauteurVersion = QFontMetricsF(policeVersion, &pdf).height() + px96(8);

    // One copy and its key, from the page begun; version: its letter and
    // orders, or none for the questions as written. suite: a version after
    // another, on a new page.
    auto imprimerUne = [&](const VersionPapier* version, bool suite) {
    std::vector<std::size_t> ordre;
    if (version) {
        for (std::size_t i : version->questions)
            if (i < qe.questions.size()) ordre.push_back(i);
    } else {
        for (std::size_t i = 0; i < qe.questions.size(); ++i) ordre.push_back(i);
    }
    if (version) {
        // Each page of the version says which it is, so that a copy or a
        // key found alone goes back to its pile.
        const QString nom = QStringLiteral("Version ") + QChar(static_cast<char16_t>(version->lettre));
        pages.mettreEntete(
            [nom, &policeVersion, largeur, hauteurVersion](QPainter& peintre) {
                peintre.save();
                peintre.setFont(policeVersion);
                peintre.drawText(QRectF(0, 0, largeur, hauteurVersion), Qt::AlignRight | Qt::AlignTop, nom);
                peintre.restore();
            },
            hauteurVersion);
    }
    if (suite) {
        pages.nouvellePage();
    } else {
        pages.entete();
    }

    {
        // The head of the first page: title, count, the pupil's lines.
        std::vector<Morceau> centre;
        auto centrer = [&](const QString& t, const QFont& f) {
            Paragraphes(&pdf, f).ajouter(centre, t, 0, 0, largeur, 0, Qt::AlignHCenter);
        };
        centrer(titre, police(20, true));
        Morceau espace;
        espace.hauteur = px96(10);
        espace.colle = true;
        espace.dessiner = [](QPainter&, double) {};
        centre.push_back(espace);
        centrer(QStringLiteral("%1 question%2").arg(ordre.size()).arg(ordre.size() > 1 ? "s" : ""), normale);
        centre.push_back(espace);
        texte.ajouter(centre, QStringLiteral("Nom : ____________________    Classe : ________    Date : ________"), 0,
                      0, largeur);
        centre.push_back(espace);
        texte.ajouter(centre,
                      QStringLiteral("Cochez la case de chaque réponse juste ; il peut y en avoir plusieurs, ou aucune."),
                      0, 0, largeur);
        Morceau trait;
        trait.hauteur = px96(12);
        trait.dessiner = [largeur](QPainter& peintre, double y) {
            peintre.drawLine(QPointF(0, y + px96(6)), QPointF(largeur, y + px96(6)));
        };
        centre.push_back(trait);
        for (Morceau& c : centre) c.colle = true;
        centre.back().colle = false;
        pages.placer(centre, 0);
    }

    std::vector<std::pair<int, QString>> corrige;
    corrige.reserve(ordre.size());
    std::vector<Morceau> m;
    int numero = 0;
    for (const std::size_t indice : ordre) {
        const FicheQuestion& q = qe.questions[indice];
        ++numero;
        // The teacher is told of a question by its number as written.
        const int ecrite = static_cast<int>(indice) + 1;
        m.clear();
        bool coupe = false;
        // The heading: the number, then the text in bold.
        gras.ajouter(m, QString::number(numero) + QStringLiteral(".\t") + enUneMiseEnPage(q.question, coupe), 0, kRetrait,
                     largeur, kRetrait);
        // The heading, and the picture under it, stay with the first answer.
        m.back().colle = true;
        if (!imageParDefaut(q.image)) {
            const QImage& image = images.image(q.image);
            if (image.isNull()) {
                avis.push_back("Question "_t + enDecimal(ecrite) + " : son image « "_t + q.image +
                               " » ne peut pas être lue ; elle est imprimée sans image."_t);
            } else {
                // Smaller to fit, never larger, always in proportion.
                QSize taille = image.size();
                if (taille.width() > kLargeurImage || taille.height() > kHauteurImage)
                    taille.scale(kLargeurImage, kHauteurImage, Qt::KeepAspectRatio);
                taille = taille.expandedTo(QSize(1, 1));
                const QSizeF t(px96(taille.width()), px96(taille.height()));
                Morceau i;
                i.hauteur = t.height() + px96(8);
                i.colle = true;
                const QImage* pixels = &image;
                i.dessiner = [pixels, t](QPainter& peintre, double y) {
                    peintre.drawImage(QRectF(QPointF(kRetrait, y + px96(4)), t), *pixels);
                };
                m.push_back(std::move(i));
            }
        }
        const auto nb = static_cast<std::size_t>(reponsesImprimees(q));
        if (nb == 0) m.back().colle = false;
        // Position r shows written answer ecrite[r].
        OrdreReponses o = OrdreReponses::identite(static_cast<std::int32_t>(nb));
        const std::size_t rang = static_cast<std::size_t>(numero) - 1;
        if (version && rang < version->reponses.size() && version->reponses[rang].nombre == o.nombre)
            o = version->reponses[rang];
        QStringList justes;
        for (std::size_t r = 0; r < nb; ++r) {
            Morceau e;
            e.hauteur = kEntreReponses;
            e.colle = true;
            e.dessiner = [](QPainter&, double) {};
            m.push_back(e);
            const std::size_t debut = m.size();
            const auto w = static_cast<std::size_t>(o.ecrite[r] - 1);
            texte.ajouter(m, lettre(r) + QStringLiteral(".\t") + enUneMiseEnPage(q.reponses[w], coupe),
                          kRetrait + kColonneLettre, kRetrait + kColonneTexte, largeur, kRetrait + kColonneTexte);
            // The box before the letter, on the first line.
            m[debut].dessiner = [ligne = std::move(m[debut].dessiner), ascent = ascentNormale](QPainter& peintre,
                                                                                              double y) {
                ligne(peintre, y);
                peintre.drawRect(QRectF(kRetrait, y + ascent - kCase + px96(1), kCase, kCase));
            };
            if (r + 1 < nb) m.back().colle = false;
            if (reponseJuste(q.codeJuste, static_cast<int>(w) + 1)) justes += lettre(r);
        }
        if (!m.empty()) m.back().colle = false;
        if (coupe)
            avis.push_back("Question "_t + enDecimal(ecrite) + " : un de ses textes dépasse "_t +
                           enDecimal(kImpressionMax) + " caractères ; il est imprimé jusque-là, suivi de « […] »."_t);
        pages.placer(m, kAvantQuestion);
        QString cle = justes.isEmpty() ? QStringLiteral("aucune") : justes.join(QStringLiteral(", "));
        if (nb > 0 && !problemeExport(q).empty() && q.codeJuste != 0)
            cle += QStringLiteral(" (clé enregistrée : %1, incohérente)").arg(q.codeJuste);
        corrige.emplace_back(numero, std::move(cle));
    }

    // The key starts a page of its own, so that the questions can be handed
    // out without it; its table's head comes again on each of its pages.
    pages.nouvellePage();
    {
        std::vector<Morceau> t;
        const QString tete = version ? QStringLiteral("Corrigé de la version %1 : ").arg(QChar(static_cast<char16_t>(version->lettre)))
                                     : QStringLiteral("Corrigé : ");
        Paragraphes(&pdf, police(15, true)).ajouter(t, tete + titre, 0, 0, largeur);
        pages.placer(t, 0);
        pages.sauter(px96(10));
    }
    const double col1 = largeur * 0.2, col2 = largeur * 0.4, marge = px96(4);
    auto rangee = [&](const QString& a, const QString& b, const QFont& f) {
        std::vector<Morceau> cellules;
        Paragraphes(&pdf, f).ajouter(cellules, b, 0, 0, col2 - 2 * marge);
        double h = 0;
        for (const Morceau& c : cellules) h += c.hauteur;
        auto gauche = std::make_shared<QTextLayout>(a, f, &pdf);
        gauche->setTextOption(QTextOption(Qt::AlignHCenter));
        gauche->beginLayout();
        QTextLine l = gauche->createLine();
        l.setLineWidth(col1 - 2 * marge);
        gauche->endLayout();
        h = std::max(h, l.height()) + 2 * marge;
        auto lignesB = std::make_shared<std::vector<Morceau>>(std::move(cellules));
        Morceau r;
        r.hauteur = h;
        r.dessiner = [=](QPainter& peintre, double y) {
            peintre.setBrush(Qt::NoBrush);
            peintre.drawRect(QRectF(0, y, col1, h));
            peintre.drawRect(QRectF(col1, y, col2, h));
            const QTextLine g = gauche->lineAt(0);
            g.draw(&peintre, QPointF(marge, y + marge - g.y()));
            peintre.save();
            peintre.translate(col1 + marge, 0);
            double yy = y + marge;
            for (const Morceau& c : *lignesB) {
                c.dessiner(peintre, yy);
                yy += c.hauteur;
            }
            peintre.restore();
        };
        return r;
    };
    const Morceau entete = rangee(QStringLiteral("Question"), QStringLiteral("Réponses justes"), grasse);
    pages.placer({entete}, 0);
    for (const auto& [n, cle] : corrige) {
        const Morceau r = rangee(QString::number(n), cle, normale);
        if (pages.y() > 0 && pages.y() + r.hauteur > pages.hauteur()) {
            pages.nouvellePage();
            pages.placer({entete}, 0);
        }
        pages.placer({r}, 0);
    }
    };

    if (versions.empty()) imprimerUne(nullptr, false);
    for (std::size_t v = 0; v < versions.size(); ++v) imprimerUne(&versions[v], v > 0);
    for (std::size_t i = 0; i < avis.size(); ++i)
        if (std::find(avis.begin(), avis.begin() + static_cast<std::ptrdiff_t>(i), avis[i]) ==
            avis.begin() + static_cast<std::ptrdiff_t>(i))
            avisDonnes.push_back(avis[i]);
    p.end();
    return octets.toStdString();
}

}  // namespace dov::echange
