// The paper versions A, B, C…: their orders drawn from a fixed seed, each
// version's pages read back with poppler's pdftotext, and its key checked
// against where the right answers' texts really stand on its pages.
#include "outils_echange.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "questionnaire/questions.h"

namespace dov::essais {
namespace {

using echange::VersionPapier;

// Reads the number that follows "Pages:" (6 characters) in pdfinfo's output; atoi skips the blanks
// between. Without that line the result is -1, and a loop from page 1 then does nothing.
int pages(const std::string& pdf) {
    const std::string info = sortieDe("pdfinfo " + pdf);
    const std::size_t p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
}

// The text of one page, counted from 1: -f and -l name the same page and the final "-" sends the
// text to standard output. miseEnPage adds -layout, which keeps what stands side by side on the
// same line.
std::string page(const std::string& pdf, int n, bool miseEnPage = false) {
    return sortieDe("pdftotext " + std::string(miseEnPage ? "-layout " : "") + "-f " + std::to_string(n) + " -l " +
                    std::to_string(n) + " " + pdf + " -");
}

// "E07." heads question 7, "R07c3" is its third written answer: texts that
// no other contains.
std::string deux(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }
std::string enonce(int i) { return "E" + deux(i) + "."; }
std::string reponse(int i, int j) { return "R" + deux(i) + "c" + std::to_string(j); }

// n questions of 2 to 5 answers, their keys varied (one, several, none).
echange::QuestionnaireExporte questionnaire(int n, int lignesEnPlus = 0) {
    echange::QuestionnaireExporte q{"Versions", {}};
    // One decimal digit per answer, the first answer at the right: 11010 makes answers 2, 4 and 5
    // right.
    static constexpr std::int32_t kCles[] = {1, 10, 101, 11010, 0, 10000, 1100, 111};
    for (int i = 1; i <= n; ++i) {
        // 3, 4, 5, 2 answers for questions 1 to 4, then the same again.
        const int nb = 2 + (i % 4);
        std::string texte = enonce(i) + " Que faut-il faire ?";
        for (int k = 0; k < lignesEnPlus; ++k) texte += " avec un texte assez long pour aller sur plusieurs lignes";
        // The remainder cuts the key to as many digits as there are answers, so that it never
        // marks an answer that does not exist. Question 5 has three answers and the key 10000 %
        // 1000 = 0: none is right. Question 3 has five and keeps 11010.
        FicheQuestion f{nb, kCles[i % 8] % (nb == 5 ? 100000 : nb == 4 ? 10000 : nb == 3 ? 1000 : 100), Texte(texte),
                        "V.bmp", " ", {}};
        for (int j = 1; j <= nb; ++j) f.reponses.push_back(Texte(reponse(i, j)));
        q.questions.push_back(std::move(f));
    }
    return q;
}

// The pages of each version, by the letter at their head; a page with no
// letter, or with two, goes under '?'.
std::map<char, std::vector<int>> pagesParVersion(const std::string& pdf, std::vector<char>* suite = nullptr) {
    std::map<char, std::vector<int>> v;
    const int n = pages(pdf);
    for (int p = 1; p <= n; ++p) {
        const std::string t = page(pdf, p);
        char lettre = 0;
        int trouvees = 0;
        // The blank and the capital letter matter: the title "Versions" does not match, nor does
        // the heading "Corrigé de la version A" with its small v. A page is thus filed by its own
        // mark.
        for (char c = 'A'; c <= 'Z'; ++c)
            if (t.find(std::string("Version ") + c) != std::string::npos) {
                lettre = c;
                ++trouvees;
            }
        if (trouvees != 1) lettre = '?';
        v[lettre].push_back(p);
        // The letters in page order, which the map no longer shows.
        if (suite) suite->push_back(lettre);
    }
    return v;
}

// What one version's pages say. The numbers in cle are the printed ranks, from 1, not the places
// in the questionnaire; the two differ once questions are drawn.
struct Lecture {
    std::string questions;             // the text of the version's pages before its key
    std::map<int, std::string> cle;    // the key's rows: number -> letters
};

// Splits the pages of one version at the heading of its key: the text before it is gathered as it
// is, and from that page on the rows of the key are parsed. sesPages must be in page order, since
// corrige never goes back to false.
Lecture lire(const std::string& pdf, char lettre, const std::vector<int>& sesPages) {
    Lecture l;
    bool corrige = false;
    const std::string titreCle = std::string("Corrigé de la version ") + lettre;
    for (int p : sesPages) {
        const std::string t = page(pdf, p);
        // The whole page with the heading counts as key, so a question printed on that page would
        // be missing from the text.
        if (t.find(titreCle) != std::string::npos) corrige = true;
        if (!corrige) {
            l.questions += t;
            continue;
        }
        // The page is read again with its layout, so that a number and its letters come on the
        // same line.
        std::istringstream lignes(page(pdf, p, true));
        // A number, blanks, then the rest without its outer blanks: "  3   A, C " gives 3 and "A,
        // C". The second alternative is for a row with a single letter, which \S.*\S cannot match.
        static const std::regex kRangee(R"(^\s*(\d+)\s+(\S.*\S|\S)\s*$)");
        for (std::string ligne; std::getline(lignes, ligne);) {
            std::smatch m;
            if (std::regex_match(ligne, m, kRangee)) l.cle[std::stoi(m[1])] = m[2];
        }
    }
    return l;
}

// The key each printed question must have, read from where its answers'
// texts stand on the page: the letters of the right ones, in order. Checks
// on the way that the questions and answers stand as the version's orders
// say.
std::map<int, std::string> cleLue(const echange::QuestionnaireExporte& q, const VersionPapier& v,
                                  const std::string& texte) {
    std::map<int, std::string> cle;
    // Moves forward with each question found, so a question printed before its turn is not found
    // and the order of the questions is checked too.
    std::size_t debut = 0;
    for (std::size_t rang = 0; rang < v.questions.size(); ++rang) {
        const std::size_t i = v.questions[rang];
        const FicheQuestion& f = q.questions[i];
        // v.questions counts from 0, the printed marks from 1.
        const std::size_t ici = texte.find(enonce(static_cast<int>(i) + 1), debut);
        EXPECT_NE(ici, std::string::npos) << "version " << v.lettre << ", question " << rang + 1;
        // Without this position the following ones mean nothing. The short key returned also
        // differs from the printed one in the caller's comparison.
        if (ici == std::string::npos) return cle;
        debut = ici;
        const std::size_t fin = rang + 1 < v.questions.size()
                                    ? texte.find(enonce(static_cast<int>(v.questions[rang + 1]) + 1), ici)
                                    : texte.size();
        // The written answers, in the order their texts come on the page.
        std::vector<std::pair<std::size_t, int>> places;
        for (int j = 1; j <= f.nbReponses; ++j) {
            const std::size_t p = texte.find(reponse(static_cast<int>(i) + 1, j), ici);
            // Also fails for an answer that is absent, since npos is not less than fin, and for
            // one printed beyond the start of the next question.
            EXPECT_LT(p, fin) << reponse(static_cast<int>(i) + 1, j);
            places.emplace_back(p, j);
        }
        // Sorting by position turns the list into the printed order: the pair at index 0 is the
        // answer under the letter A, and its second member is its written number.
        std::sort(places.begin(), places.end());
        std::string lettres;
        for (std::size_t pos = 0; pos < places.size(); ++pos) {
            EXPECT_EQ(places[pos].second, v.reponses[rang].ecrite[pos])
                << "version " << v.lettre << ", question " << rang + 1 << ", case " << pos + 1;
            // Being right goes with the written number, the letter with the printed place. With
            // the key 10 and the answers printed in the order 2, 1, 3, written answer 2 comes
            // first, so the key is "A".
            if (reponseJuste(f.codeJuste, places[pos].second)) {
                if (!lettres.empty()) lettres += ", ";
                lettres += static_cast<char>('A' + pos);
            }
        }
        // "aucune" and the ", " between letters must be spelled as the PDF prints them, because
        // the callers compare the strings.
        cle[static_cast<int>(rang) + 1] = lettres.empty() ? "aucune" : lettres;
    }
    return cle;
}

TEST(VersionsPapier, LeCorrigeDeChaqueVersionDonneLesPlacesDeSesBonnesReponses) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    const auto q = questionnaire(8);
    // A fixed seed makes the same draws on each run, so a failure can be repeated.
    Tirage t(7);
    const std::vector<VersionPapier> versions = echange::tirerVersions(q, {}, 4, t);
    ASSERT_EQ(versions.size(), 4u);
    Avis avis;
    ecrireOctets("v.pdf", echange::imprimerPdf(q, lecteurDuDossier(), avis, versions));
    EXPECT_TRUE(avis.empty());
    const auto parVersion = pagesParVersion("v.pdf");
    EXPECT_EQ(parVersion.count('?'), 0u) << "une page sans sa lettre";
    for (const VersionPapier& v : versions) {
        // v is a reference into versions, so the pointer difference is its index: 0 gives A, 3
        // gives D.
        EXPECT_EQ(v.lettre, 'A' + (&v - versions.data()));
        // Fatal, because at() below would throw for a letter with no page.
        ASSERT_TRUE(parVersion.count(v.lettre)) << v.lettre;
        const Lecture l = lire("v.pdf", v.lettre, parVersion.at(v.lettre));
        // Without a draw, every version prints every question, as written.
        std::vector<std::size_t> ecrit(q.questions.size());
        for (std::size_t i = 0; i < ecrit.size(); ++i) ecrit[i] = i;
        EXPECT_EQ(v.questions, ecrit);
        EXPECT_EQ(l.cle, cleLue(q, v, l.questions)) << "version " << v.lettre;
        // A question with no right answer has its row as well, marked "aucune".
        EXPECT_EQ(l.cle.size(), q.questions.size());
    }
    // Each version differs from every other, and the keys pupils could pass
    // along differ too.
    for (std::size_t a = 0; a < versions.size(); ++a)
        for (std::size_t b = a + 1; b < versions.size(); ++b) {
            EXPECT_NE(versions[a], versions[b]);
            // Compares the keys as printed. Since every version here has the questions in the same
            // order, a difference comes from the answers' order.
            EXPECT_NE(lire("v.pdf", versions[a].lettre, parVersion.at(versions[a].lettre)).cle,
                      lire("v.pdf", versions[b].lettre, parVersion.at(versions[b].lettre)).cle);
        }
}

TEST(VersionsPapier, ChaquePageDitSaVersionEtChaqueVersionCommenceUnePage) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    // Thirty questions lengthened by five phrases each, so that one version runs over several
    // pages.
    const auto q = questionnaire(30, 5);
    Tirage t(11);
    const std::vector<VersionPapier> versions = echange::tirerVersions(q, {}, 3, t);
    Avis avis;
    ecrireOctets("l.pdf", echange::imprimerPdf(q, lecteurDuDossier(), avis, versions));
    std::vector<char> suite;
    const auto parVersion = pagesParVersion("l.pdf", &suite);
    ASSERT_GT(suite.size(), 9u);
    // Sorted letters mean that the pages of a version follow each other with no other version's
    // between them. An unmarked page among them shows as well, because '?' sorts before 'A'.
    EXPECT_TRUE(std::is_sorted(suite.begin(), suite.end())) << std::string(suite.begin(), suite.end());
    EXPECT_EQ(parVersion.size(), 3u) << std::string(suite.begin(), suite.end());
    for (const VersionPapier& v : versions) {
        const std::vector<int>& p = parVersion.at(v.lettre);
        // At least two pages of questions and one of key; with fewer, the checks on the first and
        // last pages would prove little.
        ASSERT_GT(p.size(), 2u);
        const std::string premiere = page("l.pdf", p.front());
        EXPECT_NE(premiere.find("Nom :"), std::string::npos) << "la version " << v.lettre << " commence une page";
        EXPECT_NE(premiere.find("30 questions"), std::string::npos);
        // With no draw the questions keep their order, so the first one stands on the first page.
        EXPECT_NE(premiere.find(enonce(1)), std::string::npos);
        // Its key after its questions, on pages of their own.
        const std::string derniere = page("l.pdf", p.back());
        EXPECT_NE(derniere.find(std::string("Corrigé de la version ") + v.lettre), std::string::npos);
        EXPECT_EQ(derniere.find(enonce(1)), std::string::npos);
        const Lecture l = lire("l.pdf", v.lettre, p);
        EXPECT_EQ(l.cle, cleLue(q, v, l.questions));
    }
}

TEST(VersionsPapier, UneQuestionAOrdreFixeGardeSonOrdreDansChaqueVersion) {
    SANS_POPPLER_SOUS_WINDOWS();
    const auto q = questionnaire(6);
    ReglagesQuestionnaire r;
    // Question 3 (five answers) keeps its written order.
    r.ordreFixe.insert(empreinteQuestion(q.questions[2]));
    {
        // The fingerprint of a value is the one of the record in memory.
        Questions fiche;
        fiche.question = q.questions[2].question;
        fiche.nbReponses = q.questions[2].nbReponses;
        // The chain is made for this comparison alone; it is released with the same count, and the
        // pointer is then cleared so that fiche does not keep it.
        fiche.reponses = creerChaine(q.questions[2].reponses);
        EXPECT_EQ(empreinteQuestion(fiche), empreinteQuestion(q.questions[2]));
        libererChaine(fiche.reponses, fiche.nbReponses);
        fiche.reponses = nullptr;
    }
    int autresMelangees = 0;
    for (std::uint64_t graine = 1; graine <= 10; ++graine) {
        Tirage t(graine);
        for (const VersionPapier& v : echange::tirerVersions(q, r, 4, t)) {
            ASSERT_EQ(v.reponses.size(), 6u);
            // Index 2 can be used directly because r sets no draw: the rank in the version is the
            // place in the questionnaire.
            EXPECT_TRUE(v.reponses[2].estIdentite()) << "graine " << graine << ", version " << v.lettre;
            EXPECT_EQ(v.reponses[2].nombre, 5);
            for (std::size_t i = 0; i < 6; ++i) {
                EXPECT_EQ(v.reponses[i].nombre, q.questions[i].nbReponses);
                // An order left as written by chance is not an error: question 4 has two answers,
                // so just two orders.
                if (i != 2 && !v.reponses[i].estIdentite()) ++autresMelangees;
            }
        }
    }
    // Ten seeds, four versions and five other questions make 200 orders; more than half must
    // differ from the written one.
    EXPECT_GT(autresMelangees, 100) << "les autres questions sont mélangées";
    // And on paper.
    DossierTemporaire d;
    Tirage t(3);
    const auto versions = echange::tirerVersions(q, r, 3, t);
    Avis avis;
    ecrireOctets("f.pdf", echange::imprimerPdf(q, lecteurDuDossier(), avis, versions));
    const auto parVersion = pagesParVersion("f.pdf");
    for (const VersionPapier& v : versions) {
        const Lecture l = lire("f.pdf", v.lettre, parVersion.at(v.lettre));
        std::size_t avant = 0;
        for (int j = 1; j <= 5; ++j) {
            const std::size_t p = l.questions.find(reponse(3, j));
            ASSERT_NE(p, std::string::npos) << v.lettre << j;
            // Each answer must stand further on in the text than the one before it, which is the
            // written order 1 to 5.
            EXPECT_GT(p, avant) << v.lettre << j;
            avant = p;
        }
        EXPECT_EQ(l.cle, cleLue(q, v, l.questions));
    }
}

TEST(VersionsPapier, AvecUnTirageChaqueVersionTientAutantDeQuestionsDistinctes) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    const auto q = questionnaire(10);
    ReglagesQuestionnaire r;
    // Each version takes 4 of the 10 questions, so v.questions is no longer the full list.
    r.questionsParTest = 4;
    Tirage t(5);
    const auto versions = echange::tirerVersions(q, r, 3, t);
    Avis avis;
    ecrireOctets("t.pdf", echange::imprimerPdf(q, lecteurDuDossier(), avis, versions));
    const auto parVersion = pagesParVersion("t.pdf");
    std::set<std::vector<std::size_t>> tirages;
    for (const VersionPapier& v : versions) {
        ASSERT_EQ(v.questions.size(), 4u);
        ASSERT_EQ(v.reponses.size(), 4u);
        const std::set<std::size_t> distinctes(v.questions.begin(), v.questions.end());
        // A set drops repeats, so a size of 4 means that no question was drawn twice.
        EXPECT_EQ(distinctes.size(), 4u);
        // The largest index; below 10, it names an existing question.
        EXPECT_LT(*distinctes.rbegin(), 10u);
        tirages.insert(v.questions);
        const Lecture l = lire("t.pdf", v.lettre, parVersion.at(v.lettre));
        // The head of the version announces the number drawn, not the ten of the questionnaire.
        EXPECT_NE(l.questions.find("4 questions"), std::string::npos);
        // Checked both ways: a drawn question must be printed, and one that was not drawn must not
        // appear.
        for (std::size_t i = 0; i < 10; ++i)
            EXPECT_EQ(l.questions.find(enonce(static_cast<int>(i) + 1)) != std::string::npos, distinctes.count(i) > 0)
                << v.lettre << i;
        EXPECT_EQ(l.cle, cleLue(q, v, l.questions));
        EXPECT_EQ(l.cle.size(), 4u);
    }
    // The set holds lists, not sets of questions, so the same four in another order would count as
    // a different draw.
    EXPECT_EQ(tirages.size(), 3u) << "les versions tirent des questions différentes";
}

// With too little to shuffle (two questions of two answers, each fixed or
// not), the versions come out as they can, and every one is still whole.
TEST(VersionsPapier, TropPeuAMelangerDonneQuandMemeChaqueVersion) {
    // A single question whose two answers are fixed just below has one possible order, so the four
    // versions must all be alike. A draw that insisted on different versions could not end here.
    echange::QuestionnaireExporte q{"Peu", {{2, 1, "Oui ?", "V.bmp", " ", {"oui", "non"}}}};
    ReglagesQuestionnaire r;
    r.ordreFixe.insert(empreinteQuestion(q.questions[0]));
    Tirage t(1);
    const auto versions = echange::tirerVersions(q, r, 4, t);
    ASSERT_EQ(versions.size(), 4u);
    for (const VersionPapier& v : versions) {
        EXPECT_EQ(v.questions, std::vector<std::size_t>{0});
        EXPECT_TRUE(v.reponses[0].estIdentite());
    }
    Tirage t2(1);
    // The count stops at the letters available: 30 are asked for and 26 come, although the
    // question, free to be shuffled here, has just two orders.
    EXPECT_EQ(echange::tirerVersions(q, {}, 30, t2).size(), 26u) << "de A à Z";
}

}  // namespace
}  // namespace dov::essais
