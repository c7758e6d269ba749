// The paper version: an A4 PDF whose pages hold the title, the numbered
// questions and their answers, and then the answer key on pages of its own,
// read back with poppler's pdftotext and pdfinfo.
#include "outils_echange.h"

#include <array>
#include <cstdio>
#include <memory>

namespace dov::essais {
namespace {

// The Windows build's tests have no poppler to read the PDF back with: the
// paper version dov3.exe writes under Wine is read back on the build
// machine by scripts/essai-windows.sh (pdffonts, pdftotext).
#ifdef _WIN32
#define SANS_POPPLER_SOUS_WINDOWS()                                                                         \
    GTEST_SKIP() << "la relecture du PDF passe par pdftotext, pdfinfo et pdfimages de poppler, absents de " \
                    "Windows ; scripts/essai-windows.sh relit celui de dov3.exe sous Wine"
#else
#define SANS_POPPLER_SOUS_WINDOWS() static_cast<void>(0)
#endif

std::string commande(const std::string& c) {
    std::string s;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen((c + " 2>/dev/null").c_str(), "r"), pclose);
    if (!p) return s;
    std::array<char, 4096> t{};
    for (std::size_t n; (n = std::fread(t.data(), 1, t.size(), p.get())) > 0;) s.append(t.data(), n);
    return s;
}

int pages(const std::string& pdf) {
    const std::string info = commande("pdfinfo " + pdf);
    const std::size_t p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
}

std::string page(const std::string& pdf, int n) {
    return commande("pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " " + pdf + " -");
}

TEST(Pdf, HoldsTheQuestionsThenTheAnswerKeyOnAPageOfItsOwn) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    ASSERT_FALSE(commande("pdftotext -v 2>&1; echo").empty());
    ecrireImages();
    Avis avis;
    const std::string pdf = echange::imprimerPdf(petitQuestionnaire(), lecteurDuDossier(), avis);
    EXPECT_TRUE(avis.empty());
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    ecrireOctets("q.pdf", pdf);
    ASSERT_EQ(pages("q.pdf"), 2) << "pdfinfo (poppler-utils) est-il installé ?";
    const std::string questions = page("q.pdf", 1);
    for (const char* t : {"Sécurité : l'atelier / électricité", "1.", "Quel pictogramme signale un danger électrique ?",
                          "Regardez bien l'image.", "A.", "L'éclair jaune", "Le triangle {vert}", "4.",
                          "Aucune réponse juste ?", "5 < 7 & 8 > 3 : est-ce « faux » ?", "Casque anti-bruit \\ bouchons",
                          "Nom :"})
        EXPECT_NE(questions.find(t), std::string::npos) << t << "\n" << questions;
    EXPECT_EQ(questions.find("Corrigé"), std::string::npos);
    const std::string corrige = page("q.pdf", 2);
    EXPECT_NE(corrige.find("Corrigé"), std::string::npos) << corrige;
    EXPECT_EQ(corrige.find("Quel pictogramme"), std::string::npos);
    for (const char* t : {"A, B, D", "aucune", "C, E"}) EXPECT_NE(corrige.find(t), std::string::npos) << t;
}

TEST(Pdf, LongQuestionnairesBreakAcrossPagesAndTheKeyStillStartsAPage) {
    SANS_POPPLER_SOUS_WINDOWS();
    echange::QuestionnaireExporte q{"Long", {}};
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
        if (pageDuCorrige == 0 && t.find("Corrigé") != std::string::npos) pageDuCorrige = p;
        if (pageDuCorrige == 0) tout += t;
    }
    ASSERT_GT(pageDuCorrige, 1);
    EXPECT_EQ(page("l.pdf", pageDuCorrige).find("Question numero"), std::string::npos);
    for (int i = 1; i <= 40; ++i)
        EXPECT_NE(tout.find("Question numero " + std::to_string(i) + " "), std::string::npos) << i;
}

TEST(Pdf, APictureThatCannotBeReadIsToldAndAWideOneIsEmbeddedWhole) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    ecrireOctets("danger.bmp", bmp::encoder24(imageDegrade(1600, 200, 3)));
    Avis avis;
    const std::string pdf = echange::imprimerPdf(petitQuestionnaire(), lecteurDuDossier(), avis);
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0].enUtf8(),
              "Question 3 : son image « PLAN.BMP » ne peut pas être lue ; elle est imprimée sans image.");
    ecrireOctets("q.pdf", pdf);
    // The picture goes in at its own size; the page shows it scaled down.
    const std::string liste = commande("pdfimages -list q.pdf");
    EXPECT_NE(liste.find("1600   200"), std::string::npos) << liste;
}

}  // namespace
}  // namespace dov::essais
