// The paper version: one document laid out by Qt's rich-text engine, which
// breaks it into A4 pages between lines, never through one.
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include "echange/commun.h"
#include "echange/textes.h"
#include "questionnaire/questions.h"

namespace dov::echange {

namespace {

// The largest a picture shows, in pixels of 1/96 inch: 12 cm by 8 cm.
constexpr int kLargeurImage = 454;
// 12 cm is 12 / 2.54 × 96 = 453.5 pixels and 8 cm is 302.4, each rounded to a whole pixel.
constexpr int kHauteurImage = 302;

// The box ticked on paper, drawn large so that it prints sharp.
QImage caseACocher() {
    QImage c(64, 64, QImage::Format_RGB32);
    c.fill(Qt::white);
    QPainter p(&c);
    p.setPen(QPen(Qt::black, 5));
    // The pen is 5 wide and centred on the outline, so a rectangle from 2.5 to 61.5 inks 0 to 5
    // and 59 to 64: the stroke reaches the image's edge and nothing is cut off.
    p.drawRect(QRectF(2.5, 2.5, 59, 59));
    return c;
}

// i counts from 0: 0 gives A, 3 gives D, and 25 gives Z, the last index that is a letter.
QString lettre(std::size_t i) { return QString(QChar(static_cast<char16_t>('A' + i))); }

}  // namespace

// One pass over the questions fills h with the paper and corrige with the rows of the key, so both
// carry the same numbers. A picture that cannot be read adds a line to avis and the question is
// still printed.
std::string imprimerPdf(const QuestionnaireExporte& qe, const LecteurImage& images, Avis& avis) {
    QTextDocument doc;
    QFont police(QStringLiteral("DejaVu Sans"));
    police.setStyleHint(QFont::SansSerif);
    police.setPointSizeF(11);
    doc.setDefaultFont(police);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("dov:case")), caseACocher());

    const QString titre = enUnicode(qe.titre).toHtmlEscaped();
    QString h;
    h += QStringLiteral("<h1 align=\"center\">%1</h1>").arg(titre);
    h += QStringLiteral("<p align=\"center\">%1 question%2</p>")
             .arg(qe.questions.size())
             .arg(qe.questions.size() > 1 ? QStringLiteral("s") : QString());
    h += QStringLiteral("<p>Nom : ____________________ &nbsp; Classe : ________ &nbsp; Date : ________</p>");
    h += QStringLiteral("<p>Cochez la case de chaque réponse juste ; il peut y en avoir plusieurs, ou aucune.</p><hr>");

    QString corrige;
    int numero = 0;
    for (const FicheQuestion& q : qe.questions) {
        ++numero;
        // The text goes in last, so a "%1" typed in a question is printed as it stands and not
        // taken for a marker.
        h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" style=\"margin-top: 14px;\"><tr>"
                            "<td width=\"36\" valign=\"top\"><b>%1.</b></td><td valign=\"top\"><b>%2</b></td></tr></table>")
                 .arg(numero)
                 .arg(versHtml(q.question));
        if (!imageParDefaut(q.image)) {
            // No bytes and bytes that do not decode both end as a null image, so one test covers
            // them.
            const std::optional<std::string> octets = images(q.image);
            const QImage image = octets ? decoderImage(*octets) : QImage();
            if (image.isNull()) {
                avis.push_back("Question "_t + enDecimal(numero) + " : son image « "_t + q.image +
                               " » ne peut pas être lue ; elle est imprimée sans image."_t);
            } else {
                // Smaller to fit, never larger, always in proportion.
                QSize taille = image.size();
                // A picture of 908 by 302 is too wide and becomes 454 by 151.
                if (taille.width() > kLargeurImage || taille.height() > kHauteurImage)
                    taille.scale(kLargeurImage, kHauteurImage, Qt::KeepAspectRatio);
                // Scaling a very flat picture can round a side to 0: 5000 by 4 gives 454 by 0,
                // raised here to 454 by 1.
                taille = taille.expandedTo(QSize(1, 1));
                const QString nom = QStringLiteral("dov:image/%1").arg(numero);
                // The image is stored at full size and shrunk by the tag alone, which keeps its
                // detail for print. The number in its name keeps one question's picture from
                // replacing another's.
                doc.addResource(QTextDocument::ImageResource, QUrl(nom), image);
                h += QStringLiteral("<p style=\"margin-left: 36px;\"><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                         .arg(nom)
                         .arg(taille.width())
                         .arg(taille.height());
            }
        }
        // A count below 2 prints no answers. Testing it before the cast also keeps a negative
        // count from turning into a huge one, and the minimum keeps i inside reponses.
        const std::size_t n =
            q.nbReponses < 2 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(q.nbReponses), q.reponses.size());
        h += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\" style=\"margin-left: 36px;\">");
        QStringList justes;
        for (std::size_t i = 0; i < n; ++i) {
            h += QStringLiteral("<tr><td valign=\"top\"><img src=\"dov:case\" width=\"13\" height=\"13\"></td>"
                                "<td valign=\"top\">%1.</td><td valign=\"top\">%2</td></tr>")
                     .arg(lettre(i), versHtml(q.reponses[i]));
            if (reponseJuste(q.codeJuste, static_cast<int>(i) + 1)) justes += lettre(i);
        }
        h += QStringLiteral("</table>");
        QString cle = justes.isEmpty() ? QStringLiteral("aucune") : justes.join(QStringLiteral(", "));
        // The recorded code is shown beside the letters when answers are printed, problemeExport
        // reports something and the code is not 0.
        if (n > 0 && !problemeExport(q).empty() && q.codeJuste != 0)
            cle += QStringLiteral(" (clé enregistrée : %1, incohérente)").arg(q.codeJuste);
        corrige += QStringLiteral("<tr><td align=\"center\">%1</td><td>%2</td></tr>").arg(numero).arg(cle);
    }
    // The key starts a page of its own, so that the questions can be handed
    // out without it.
    h += QStringLiteral("<h2 style=\"page-break-before: always;\">Corrigé : %1</h2>").arg(titre);
    h += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"60%\">"
                        "<tr><th>Question</th><th>Réponses justes</th></tr>") +
         corrige + QStringLiteral("</table>");
    doc.setHtml(h);

    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    {
        // The writer holds a pointer to tampon, so it lives in a block of its own and is gone
        // before the bytes are returned.
        QPdfWriter pdf(&tampon);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter);
        pdf.setResolution(300);
        pdf.setTitle(enUnicode(qe.titre));
        pdf.setCreator(QStringLiteral("DOV"));
        // doc has no page size of its own, so print lays out a copy of it to the writer's page.
        doc.print(&pdf);
    }
    return octets.toStdString();
}

}  // namespace dov::echange
