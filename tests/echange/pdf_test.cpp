// The paper version: an A4 PDF whose pages hold the title, the numbered
// questions and their answers, and then the answer key on pages of its own,
// read back with poppler's pdftotext and pdfinfo.
#include "outils_echange.h"

#include <QImage>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace dov::essais {
namespace {

// Reads the count after the "Pages:" label of pdfinfo; 6 is the label's length, and atoi skips the
// blanks before the number. Without the label, as when the tool gives no output, the result is -1,
// which fails the callers' comparisons.
int pages(const std::string& pdf) {
    const std::string info = sortieDe("pdfinfo " + pdf);
    const std::size_t p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
}

// Pages count from 1. The same number as first and last page limits pdftotext to that page, and
// the final "-" sends the text to standard output, where sortieDe collects it.
std::string page(const std::string& pdf, int n) {
    return sortieDe("pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " " + pdf + " -");
}

TEST(Pdf, HoldsTheQuestionsThenTheAnswerKeyOnAPageOfItsOwn) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    ASSERT_FALSE(sortieDe("pdftotext -v 2>&1; echo").empty());
    ecrireImages();
    Avis avis;
    const std::string pdf = echange::imprimerPdf(petitQuestionnaire(), lecteurDuDossier(), avis);
    // Three of the questions name V.bmp, which ecrireImages does not write, and still no notice is
    // expected: that name must not be treated as a picture that failed to load.
    EXPECT_TRUE(avis.empty());
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    ecrireOctets("q.pdf", pdf);
    ASSERT_EQ(pages("q.pdf"), 2) << "pdfinfo (poppler-utils) est-il installé ?";
    const std::string questions = page("q.pdf", 1);
    // The fourth question, which has no right answer, is looked for too: the paper version keeps
    // it, whereas the Moodle export leaves it out.
    for (const char* t : {"Sécurité : l'atelier / électricité", "1.", "Quel pictogramme signale un danger électrique ?",
                          "Regardez bien l'image.", "A.", "L'éclair jaune", "Le triangle {vert}", "4.",
                          "Aucune réponse juste ?", "5 < 7 & 8 > 3 : est-ce « faux » ?", "Casque anti-bruit \\ bouchons",
                          "Nom :"})
        EXPECT_NE(questions.find(t), std::string::npos) << t << "\n" << questions;
    EXPECT_EQ(questions.find("Corrigé"), std::string::npos);
    const std::string corrige = page("q.pdf", 2);
    EXPECT_NE(corrige.find("Corrigé"), std::string::npos) << corrige;
    EXPECT_EQ(corrige.find("Quel pictogramme"), std::string::npos);
    // The key's decimal digits are read from the right, the units digit standing for answer A. So
    // 1011 gives A, B, D; 10100 gives C, E; and 0 gives "aucune".
    for (const char* t : {"A, B, D", "aucune", "C, E"}) EXPECT_NE(corrige.find(t), std::string::npos) << t;
}

TEST(Pdf, LongQuestionnairesBreakAcrossPagesAndTheKeyStillStartsAPage) {
    SANS_POPPLER_SOUS_WINDOWS();
    echange::QuestionnaireExporte q{"Long", {}};
    // Forty questions, each with six repeats of a long phrase, are enough to force many page
    // breaks whatever the exact layout.
    for (int i = 1; i <= 40; ++i) {
        Texte texte = Texte("Question numero ") + enDecimal(i);
        for (int k = 0; k < 6; ++k) texte += " avec un texte assez long pour aller sur plusieurs lignes";
        q.questions.push_back({3, 100, texte, "V.bmp", " ", {"premiere", "deuxieme", "troisieme"}});
    }
    Avis avis;
    DossierTemporaire d;
    ecrireOctets("l.pdf", echange::imprimerPdf(q, lecteurDuDossier(), avis));
    const int n = pages("l.pdf");
    ASSERT_GT(n, 4);
    std::string tout;
    int pageDuCorrige = 0;
    for (int p = 1; p <= n; ++p) {
        const std::string t = page("l.pdf", p);
        // Text is gathered only until the page where "Corrigé" first appears, so the searches
        // below cannot be satisfied by anything printed in the key.
        if (pageDuCorrige == 0 && t.find("Corrigé") != std::string::npos) pageDuCorrige = p;
        if (pageDuCorrige == 0) tout += t;
    }
    ASSERT_GT(pageDuCorrige, 1);
    EXPECT_EQ(page("l.pdf", pageDuCorrige).find("Question numero"), std::string::npos);
    // The blank after the number matters: without it, "Question numero 1" would also be found
    // inside "Question numero 10".
    for (int i = 1; i <= 40; ++i)
        EXPECT_NE(tout.find("Question numero " + std::to_string(i) + " "), std::string::npos) << i;
}

TEST(Pdf, APictureThatCannotBeReadIsToldAndAWideOneIsEmbeddedWhole) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    // Only danger.bmp exists here, so PLAN.BMP, named by the third question, must give the single
    // notice.
    ecrireOctets("danger.bmp", bmp::encoder24(imageDegrade(1600, 200, 3)));
    Avis avis;
    const std::string pdf = echange::imprimerPdf(petitQuestionnaire(), lecteurDuDossier(), avis);
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0].enUtf8(),
              "Question 3 : son image « PLAN.BMP » ne peut pas être lue ; elle est imprimée sans image.");
    ecrireOctets("q.pdf", pdf);
    // The picture goes in at its own size; the page shows it scaled down.
    const std::string liste = sortieDe("pdfimages -list q.pdf");
    // The width and height columns of pdfimages are padded with blanks, hence the three spaces
    // between 1600 and 200.
    EXPECT_NE(liste.find("1600   200"), std::string::npos) << liste;
}


// A paper version meant to break pages everywhere: short questions, long
// ones, a question longer than a page, pictures (two files, one of them
// under two names, and a third used once) among them. Each text carries
// words that mark where it begins and ends.
echange::QuestionnaireExporte melange() {
    echange::QuestionnaireExporte q{"Pages", {}};
    for (int i = 1; i <= 36; ++i) {
        Texte texte = Texte("debQ") + enDecimal(i) + " fichier officiel";
        // The tests are tried in order: question 15 divides by both 5 and 3 and gets 12 extra
        // lines, not 4. Question 17, with 150, is the one that cannot fit on a page.
        const int lignes = i == 17 ? 150 : i % 5 == 0 ? 12 : i % 3 == 0 ? 4 : 0;
        for (int k = 0; k < lignes; ++k) texte += "\r\nune ligne de plus pour allonger la question";
        texte += Texte(" finQ") + enDecimal(i);
        // The order of the conditions fixes how many pictures are drawn. fleur.bmp goes to 9
        // questions (1, 5 … 33) and FLEUR.BMP to 9 (2, 6 … 34). afflux.bmp gets only 3, 24 and 31,
        // since 10 and 17 are already taken by the first two conditions. copie.bmp gets question
        // 12. That makes the 22 drawings counted by the picture test, which must follow any change
        // here.
        const char* image = i % 4 == 1 ? "fleur.bmp" : i % 4 == 2 ? "FLEUR.BMP" : i % 7 == 3 ? "afflux.bmp"
                            : i == 12 ? "copie.bmp" : "V.bmp";
        std::vector<Texte> reponses;
        // Gives two to five answers. The page-break test repeats the formula 2 + i % 4 to find the
        // last one, so both must change together. With at least two answers, the key 10 below, the
        // second answer, always exists.
        for (int r = 1; r <= 2 + i % 4; ++r) {
            Texte t = Texte("rep") + enDecimal(i) + "x" + enDecimal(r) + " la fleur";
            if (i % 6 == 0) t += "\r\nsur deux lignes";
            reponses.push_back(t);
        }
        q.questions.push_back({static_cast<std::int32_t>(reponses.size()), 10, texte, image, " ", reponses});
    }
    return q;
}

// Every page's text, from the first page.
std::vector<std::string> textesDesPages(const std::string& pdf) {
    std::vector<std::string> v;
    // The page count is read once, and a count of -1 leaves the list empty.
    for (int p = 1, n = pages(pdf); p <= n; ++p) v.push_back(page(pdf, p));
    return v;
}

// The page that holds a word (1 for the first), 0 when none.
int pageDe(const std::vector<std::string>& textes, const std::string& mot) {
    for (std::size_t p = 0; p < textes.size(); ++p) {
        const std::size_t i = textes[p].find(mot);
        // A match followed by a digit is refused, so "debQ1" is not found in "debQ12". Only the
        // first match on each page is tried, which is enough while the questions are printed in
        // rising order. The cast is needed because isdigit is undefined for negative values, which
        // bytes of accented letters can give.
        if (i != std::string::npos && (i + mot.size() == textes[p].size() || !std::isdigit(static_cast<unsigned char>(textes[p][i + mot.size()]))))
            return static_cast<int>(p) + 1;
    }
    return 0;
}

TEST(Pdf, UneQuestionNeSeCoupePasEtSonTitreGardeSaPremiereReponse) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    ecrireOctets("fleur.bmp", bmp::encoder24(imageDegrade(640, 480, 1)));
    ecrireOctets("afflux.bmp", bmp::encoder24(imageDegrade(300, 500, 2)));
    // A second file with the same bytes as fleur.bmp, under a name of its own.
    ecrireOctets("copie.bmp", lireOctets("fleur.bmp"));
    Avis avis;
    ecrireOctets("m.pdf", echange::imprimerPdf(melange(), lecteurDuDossier(), avis));
    EXPECT_TRUE(avis.empty());
    const std::vector<std::string> textes = textesDesPages("m.pdf");
    ASSERT_GT(textes.size(), 8u);
    for (int i = 1; i <= 36; ++i) {
        const std::string n = std::to_string(i);
        const int debut = pageDe(textes, "debQ" + n), fin = pageDe(textes, "finQ" + n);
        // The last answer's mark is rebuilt from its number: question 7 has 2 + 3 answers, so
        // "rep7x5 " is looked for.
        const int premiere = pageDe(textes, "rep" + n + "x1 "), derniere = pageDe(textes, "rep" + n + "x" + std::to_string(2 + i % 4) + " ");
        // pageDe gives 0 for a word found on no page.
        ASSERT_GT(debut, 0) << i;
        // The heading ends on the page of the first answer.
        EXPECT_EQ(fin, premiere) << "question " << i;
        // A question that fits on a page is never split; the one longer than
        // a page starts a page.
        if (i != 17)
            EXPECT_EQ(debut, derniere) << "question " << i;
        else
            EXPECT_GT(derniere, debut);
    }
}

TEST(Pdf, ChaqueImageDistincteEstRangeeUneFoisSansPerte) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    const bmp::Image fleur = imageDegrade(640, 480, 1), afflux = imageDegrade(300, 500, 2);
    ecrireOctets("fleur.bmp", bmp::encoder24(fleur));
    ecrireOctets("afflux.bmp", bmp::encoder24(afflux));
    ecrireOctets("copie.bmp", lireOctets("fleur.bmp"));
    Avis avis;
    ecrireOctets("m.pdf", echange::imprimerPdf(melange(), lecteurDuDossier(), avis));
    // pdfimages -list: one line per picture drawn, with the object it draws.
    std::istringstream liste(sortieDe("pdfimages -list m.pdf"));
    std::string ligne;
    // These two reads drop the column titles and the dashed rule that pdfimages prints before its
    // rows.
    std::getline(liste, ligne);
    std::getline(liste, ligne);
    std::set<int> objets;
    int dessins = 0;
    while (std::getline(liste, ligne)) {
        std::istringstream l(ligne);
        std::vector<std::string> c;
        for (std::string m; l >> m;) c.push_back(m);
        // The row must have at least 11 fields because index 10, the object number, is read below.
        ASSERT_GE(c.size(), 11u) << ligne;
        // Another type in this column, such as a mask, would mean that something besides the plain
        // picture was stored.
        EXPECT_EQ(c[2], "image") << ligne;
        EXPECT_NE(c[7], "jpeg") << ligne;
        // Drawings that share one stored picture show the same object number, so the set's size is
        // the number of pictures really stored.
        objets.insert(std::stoi(c[10]));
        ++dessins;
    }
    // fleur.bmp, FLEUR.BMP and copie.bmp are one picture, afflux.bmp the other.
    EXPECT_EQ(dessins, 9 + 9 + 1 + 3) << sortieDe("pdfimages -list m.pdf");
    // The 22 drawings must point to two objects. copie.bmp is a separate file, so sharing by file
    // name alone, even ignoring case, would leave three.
    EXPECT_EQ(objets.size(), 2u) << sortieDe("pdfimages -list m.pdf");
    // Their pixels, taken back out of the PDF, are the files' own.
    ASSERT_EQ(std::system("pdfimages -png m.pdf img >/dev/null 2>&1"), 0);
    std::map<int, int> tailles;
    int trouvees = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        // The folder also holds the bitmaps and the PDF; only the pictures that pdfimages
        // extracted are compared.
        if (e.path().extension() != ".png") continue;
        const QImage i(QString::fromStdString(e.path().string()));
        // The width tells which source to compare with, as only the fleur pictures are 640 wide.
        // The size checks that follow stop the test before the loop could read outside the
        // expected pixels.
        const bmp::Image& attendue = i.width() == 640 ? fleur : afflux;
        ASSERT_EQ(i.width(), attendue.largeur);
        ASSERT_EQ(i.height(), attendue.hauteur);
        // Counts pixels instead of checking each one, so a damaged picture gives one failure and
        // not thousands. Alpha is forced to opaque before comparing, as imageDegrade makes opaque
        // pixels.
        int differents = 0;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                differents += (i.pixel(x, y) | 0xFF000000u) != attendue.pixel(x, y);
        EXPECT_EQ(differents, 0) << e.path();
        ++trouvees;
    }
    // One file is extracted for each drawing, not for each stored object, hence 22 again.
    EXPECT_EQ(trouvees, 9 + 9 + 1 + 3);
}

TEST(Pdf, LeTexteCopieDonneLesLettresSansLigature) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    Avis avis;
    ecrireOctets("m.pdf", echange::imprimerPdf(melange(), lecteurDuDossier(), avis));
    const std::string t = sortieDe("pdftotext m.pdf -");
    // These words hold the letter groups fi, ffi and fl, which a font may draw as a single glyph;
    // the extracted text must still spell them out letter by letter.
    for (const char* mot : {"fichier officiel", "la fleur", "debQ1 ", "Corrigé"})
        EXPECT_NE(t.find(mot), std::string::npos) << mot;
    // U+FB00 to U+FB06 (ff, fi, fl, ffi, ffl, ſt, st) are EF AC 80 to EF AC 86 in UTF-8.
    for (const char* ligature : {"\xEF\xAC\x80", "\xEF\xAC\x81", "\xEF\xAC\x82", "\xEF\xAC\x83", "\xEF\xAC\x84",
                                 "\xEF\xAC\x85", "\xEF\xAC\x86"})
        EXPECT_EQ(t.find(ligature), std::string::npos);
}


TEST(Pdf, UnTexteDePlusDe64KiCaracteresEstImprimeJusqueLaEtLeDit) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    // Each turn adds 4 to a start of 5, so the loop stops at 70001, past the limit of 65536.
    // "finale" is added after that and therefore lies wholly in the part to be cut, while "debut
    // mot" lies in the part kept.
    Texte long_("debut");
    while (long_.size() < 70000) long_ += " mot";
    long_ += " finale";
    // The long text is an answer, not the question itself, and a short answer follows it.
    echange::QuestionnaireExporte q{"Long", {{2, 10, "Courte", "V.bmp", " ", {long_, "Non"}}}};
    Avis avis;
    ecrireOctets("l.pdf", echange::imprimerPdf(q, lecteurDuDossier(), avis));
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0].enUtf8(),
              "Question 1 : un de ses textes dépasse 65536 caractères ; il est imprimé jusque-là, suivi de « […] ».");
    const std::string t = sortieDe("pdftotext l.pdf -");
    EXPECT_NE(t.find("debut mot"), std::string::npos);
    EXPECT_NE(t.find("[…]"), std::string::npos);
    EXPECT_EQ(t.find("finale"), std::string::npos);
    // The cut applies to the one long text: the answer after it is still printed.
    EXPECT_NE(t.find("Non"), std::string::npos);
}

}  // namespace
}  // namespace dov::essais
