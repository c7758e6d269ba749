// The exchanges of the benchmark's catalogue, one operation per process, run
// by banc in turns with their baselines. Each prints, on one line, the time
// of the operation in ms, the peak resident size of the process in KiB, and
// the bytes it made (or read).
//
//   bench_echange papier tout|gros            the paper version
//   bench_echange papier-reference tout|gros  the same texts written with
//       the same PDF writer and font, one page at a time
//   bench_echange moodle FICHIER [N]          Moodle XML export of the 48
//       questionnaires (or the first N), written to FICHIER
//   bench_echange moodle-reference FICHIER    lireFiches() of the same 48
//       questionnaires and a copy of as many bytes as the export made
//   bench_echange import FICHIER              the import of FICHIER into a
//       catalogue of its own (a fresh folder)
//   bench_echange lecture FICHIER             read() of FICHIER, nothing more
//   bench_echange plancher                    the process with its Qt
//       application and nothing done (the floor of the peak memory)
//
// "tout" is the combined questionnaire of the 48 (23 952 questions); "gros",
// ten questions whose texts are of 1 MB each.
#include <QGuiApplication>
#include <QBuffer>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextLayout>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "catalogue_banc.h"
#include "crete.h"
#include "echange/echange.h"
#include "echange/importation.h"
#include "mesure.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/menu_memoire.h"

namespace fs = std::filesystem;
using namespace dov;

namespace {

std::optional<std::string> lireImage(const Texte& nom) {
    const std::string s = banc::contenu(nom.c_str());
    if (s.empty()) return std::nullopt;
    return s;
}

echange::QuestionnaireExporte questionnaire(const char* quoi) {
    if (std::strcmp(quoi, "gros") != 0) return {"Tout", lireFiches("dovNB1", "dovQ1")};
    echange::QuestionnaireExporte q{"Gros", {}};
    std::mt19937 alea(5);
    for (int i = 0; i < 10; ++i)
        q.questions.push_back({3, 101, banc::texteRealiste(alea, 1 << 20), i % 2 ? "figure1.bmp" : "V.bmp", " ",
                               {banc::texteRealiste(alea, 1 << 20), banc::texteRealiste(alea, 1 << 20),
                                banc::texteRealiste(alea, 1 << 20)}});
    return q;
}

// The same texts (as the paper version prints them: at most 64 Ki
// characters of a field), with the same writer and font, each laid out in
// the page's width and poured line after line, page after page.
std::size_t papierReference(const echange::QuestionnaireExporte& q) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&tampon);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter);
    pdf.setResolution(300);
    QPainter p(&pdf);
    QFont police(QStringLiteral("DejaVu Sans"));
    police.setStyleStrategy(QFont::PreferNoShaping);
    police.setPointSizeF(11);
    const QRect zone = pdf.pageLayout().paintRectPixels(300);
    double y = 0;
    auto ecrire = [&](const Texte& t) {
        QString s = QString::fromLatin1(t.octets().data(), static_cast<qsizetype>(t.size()));
        s.remove(QLatin1Char('\r'));
        s.replace(QLatin1Char('\n'), QChar::LineSeparator);
        if (s.size() > 64 * 1024) s.truncate(64 * 1024);
        QTextLayout l(s, police, &pdf);
        l.beginLayout();
        for (QTextLine ligne = l.createLine(); ligne.isValid(); ligne = l.createLine()) ligne.setLineWidth(zone.width());
        l.endLayout();
        for (int i = 0; i < l.lineCount(); ++i) {
            const QTextLine ligne = l.lineAt(i);
            if (y > 0 && y + ligne.height() > zone.height()) {
                pdf.newPage();
                y = 0;
            }
            ligne.draw(&p, QPointF(0, y - ligne.y()));
            y += ligne.height();
        }
    };
    for (const FicheQuestion& f : q.questions) {
        ecrire(f.question);
        for (const Texte& r : f.reponses) ecrire(r);
    }
    p.end();
    if (const char* garder = std::getenv("DOV_BANC_PDF")) std::ofstream(garder, std::ios::binary) << octets.toStdString();
    return static_cast<std::size_t>(octets.size());
}

std::vector<echange::QuestionnaireExporte> catalogueEntier(int nombre = 48) {
    std::vector<echange::QuestionnaireExporte> v;
    for (int k = 2; k <= 1 + nombre; ++k)
        v.push_back({Texte("Questionnaire " + std::to_string(k)), lireFiches(nomCompte(k), nomQuestions(k))});
    return v;
}

void imprimer(double ms, std::size_t octets, std::size_t pages = 0) {
    std::printf("%.3f %ld %zu %zu\n", ms, banc::creteKo(), octets, pages);
}

// The pages of a PDF that Qt wrote: one page object each.
std::size_t pagesDe(const std::string& pdf) {
    std::size_t n = 0;
    for (std::size_t i = 0; (i = pdf.find("\n/Type /Page\n", i)) != std::string::npos; ++i) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    const char* arg = argc > 2 ? argv[2] : "";
    if (mode == "plancher") {
        imprimer(0, 0);
        return 0;
    }
    if (mode == "lecture") {
        banc::Tampon t;
        const double a = banc::maintenant();
        const std::size_t n = banc::lireSimplement(arg, t);
        imprimer(banc::maintenant() - a, n);
        return 0;
    }
    if (mode == "papier" || mode == "papier-reference") {
        const echange::QuestionnaireExporte q = questionnaire(arg);
        const double a = banc::maintenant();
        std::size_t n = 0, pages = 0;
        if (mode == "papier") {
            Avis avis;
            const std::string pdf = echange::imprimerPdf(q, lireImage, avis);
            n = pdf.size();
            pages = pagesDe(pdf);
            // (DOV_BANC_PDF=fichier keeps it, to look at.)
            if (const char* garder = std::getenv("DOV_BANC_PDF")) std::ofstream(garder, std::ios::binary) << pdf;
            if (!avis.empty() && std::strcmp(arg, "gros") != 0) {
                std::fprintf(stderr, "%s\n", avis[0].enUtf8().c_str());
                return 1;
            }
        } else {
            n = papierReference(q);
        }
        imprimer(banc::maintenant() - a, n, pages);
        return 0;
    }
    if (mode == "moodle") {
        const double a = banc::maintenant();
        const echange::Exportation e =
            echange::exporterMoodle(catalogueEntier(argc > 3 ? std::atoi(argv[3]) : 48), lireImage);
        const double b = banc::maintenant();
        // (The catalogue's questions of key 0 are left out and told.)
        if (e.questionsEcrites == 0) return 1;
        if (*arg) std::ofstream(arg, std::ios::binary) << e.octets;
        imprimer(b - a, e.octets.size());
        return 0;
    }
    if (mode == "moodle-reference") {
        const std::size_t taille = fs::file_size(arg);
        const double a = banc::maintenant();
        const std::vector<echange::QuestionnaireExporte> c = catalogueEntier();
        std::string copie(taille, 'x');
        const double b = banc::maintenant();
        imprimer(b - a, copie.size());
        return 0;
    }
    if (mode == "import") {
        const fs::path fichier = fs::absolute(arg);
        const fs::path dossier = fs::current_path() / ("import-" + std::to_string(::getpid()));
        fs::create_directory(dossier);
        fs::current_path(dossier);
        MenuEnMemoire menu;
        menuTest = &menu;
        itemsTest[0] = menu.tout();
        lireCatalogue();
        const double a = banc::maintenant();
        // As the program does it: the file read, its questions read, the
        // file's bytes dropped, the questions written into the catalogue.
        std::string octets = banc::contenu(fichier.string());
        const std::size_t n = octets.size();
        echange::Importation lue = echange::importerFichier(octets, Texte(fichier.filename().string()));
        std::string().swap(octets);
        if (std::getenv("DOV_BANC_ETAPES")) std::fprintf(stderr, "lu : %ld Ko\n", banc::creteKo());
        const echange::RapportImport r = echange::importerDansCatalogue(lue, {});
        const double b = banc::maintenant();
        menuTest = nullptr;
        fs::current_path(dossier.parent_path());
        fs::remove_all(dossier);
        if (!r.reussi || r.questions == 0) {
            for (const Texte& l : r.lignes) std::fprintf(stderr, "%s\n", l.enUtf8().c_str());
            return 1;
        }
        imprimer(b - a, n);
        return 0;
    }
    return 2;
}
