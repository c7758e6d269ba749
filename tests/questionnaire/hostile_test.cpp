// Hostile folders: a FIFO, a link to a device, a folder in place of a file, a
// count of 2147483647 over 30 MB of zero bytes, a 100 MB field of line
// feeds. Each case runs in a child process (a hang is stopped by its alarm)
// that loads the hostile entry and measures what the load took: a clear
// French message naming the file, memory in proportion to the file, and
// every other questionnaire still usable (loaded, saved, "Tout" rebuilt
// without the hostile one, which the message names).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "outils_questionnaire.h"
#include "questionnaire/maintenance.h"
#include "support/pannes.h"
#include "temoin.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSousSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSousSanitizer = true;
#else
constexpr bool kSousSanitizer = false;
#endif
#else
constexpr bool kSousSanitizer = false;
#endif

struct CasHostile {
    const char* nom;
    const char* fichier;                  // the data file made hostile
    void (*preparer)();                   // makes it so
    const char* message;                  // what the message says of it
    std::size_t tailleFichier;            // bytes on disk, for the memory bound
};

void PrintTo(const CasHostile& c, std::ostream* os) { *os << c.nom; }

void ecrireGros(const char* nom, std::size_t n, char c) {
    std::ofstream f(nom, std::ios::binary | std::ios::trunc);
    const std::string bloc(1 << 20, c);
    for (std::size_t fait = 0; fait < n; fait += bloc.size()) f.write(bloc.data(), static_cast<std::streamsize>(std::min(bloc.size(), n - fait)));
}

const CasHostile kCas[] = {
    {"fifo", "dovQ2", [] { fs::remove("dovQ2"); ::mkfifo("dovQ2", 0644); }, "n'est pas un fichier ordinaire", 0},
    {"lien_vers_un_peripherique", "dovQ2", [] { fs::remove("dovQ2"); fs::create_symlink("/dev/zero", "dovQ2"); },
     "est un lien vers un fichier hors du dossier", 0},
    {"compte_lien_vers_un_peripherique", "dovNB2", [] { fs::remove("dovNB2"); fs::create_symlink("/dev/zero", "dovNB2"); },
     "est un lien vers un fichier hors du dossier", 0},
    // Another teacher's private file, in the right shape, linked in: never
    // read, so never copied into "Tout", which every pupil reads.
    {"lien_vers_un_fichier_hors_du_dossier", "dovQ2",
     [] {
         const fs::path prive = fs::current_path().parent_path() / ("dov-prive-" + std::to_string(::getpid()));
         fs::rename("dovQ2", prive);
         fs::create_symlink(prive, "dovQ2");
     },
     "est un lien vers un fichier hors du dossier", 0},
    {"lien_par_un_chemin_relatif_qui_sort", "dovNB2",
     [] {
         const std::string prive = "dov-prive-compte-" + std::to_string(::getpid());
         fs::rename("dovNB2", fs::current_path().parent_path() / prive);
         fs::create_symlink("../" + prive, "dovNB2");
     },
     "est un lien vers un fichier hors du dossier", 0},
    {"dossier", "dovQ2", [] { fs::remove("dovQ2"); fs::create_directory("dovQ2"); }, "est un dossier", 0},
    {"compte_enorme_sur_30_Mo_de_zeros", "dovQ2",
     [] {
         ecrireOctets("dovNB2", std::string("2147483647") + '\0');
         ecrireGros("dovQ2", 30u << 20, '\0');
     },
     "compte plus de 100000 questions", 30u << 20},
    {"champ_de_100_Mo_de_sauts_de_ligne", "dovQ2",
     [] {
         ecrireOctets("dovNB2", std::string("1") + '\0');
         ecrireGros("dovQ2", 100u << 20, '\n');
     },
     "a un texte de plus de 256 Mo", 100u << 20},
};

class Hostile : public ::testing::TestWithParam<CasHostile> {
protected:
    DossierTemporaire d_;
};

TEST_P(Hostile, AClearMessageBoundedMemoryAndEveryOtherQuestionnaireUsable) {
    const CasHostile c = GetParam();
    ecrireTemoin();
    const std::string questionsAvant = lireOctets("dovQ2"), compteAvant = lireOctets("dovNB2");
    c.preparer();
    const std::string r = dansUnFils([&]() -> std::string {
        std::string e;
        struct rusage avant{}, apres{};
        ::getrusage(RUSAGE_SELF, &avant);
        const auto t0 = std::chrono::steady_clock::now();
        Station s;
        const Avis avis = s.choisir(2);
        const auto duree = std::chrono::steady_clock::now() - t0;
        ::getrusage(RUSAGE_SELF, &apres);
        if (avis.size() != 1) return "attendu un message, reçu " + std::to_string(avis.size());
        const std::string m = avis[0].enUtf8();
        if (m.rfind(std::string("Le fichier ") + c.fichier + " ", 0) != 0 || m.find(c.message) == std::string::npos)
            e += "message : " + m + "\n";
        if (m.find("std::") != std::string::npos || m.find("bad_alloc") != std::string::npos) e += "texte anglais\n";
        if (nbQuestions != 0 || verifierListe() != "") e += "la liste n'est pas vide et bien formée\n";
        // Peak memory (kB) beyond what the process held before: a few times
        // the file, plus a floor.
        const long pris = (apres.ru_maxrss - avant.ru_maxrss) * 1024L;
        const long borne = static_cast<long>(3 * c.tailleFichier) + (64L << 20);
        if (pris > borne) e += "mémoire : " + std::to_string(pris >> 20) + " Mo pour un fichier de " + std::to_string(c.tailleFichier >> 20) + " Mo\n";
        if (duree > std::chrono::seconds(20)) e += "trop long\n";
        // The others load, save, and "Tout" is rebuilt without the hostile
        // entry, whose name the message gives.
        if (!s.choisir(3).empty() || nbQuestions != 40) e += "Beta ne se charge plus\n";
        ajouterSimple("ajoutée à Beta", 2);
        bool fait = false;
        const Avis sauve = enregistrerQuestionnaire(&fait);
        if (!fait) e += "Beta ne s'enregistre plus\n";
        bool nomme = false;
        for (const Texte& a : sauve) nomme = nomme || a.enUtf8().find("« Alpha » (entrée 2)") != std::string::npos;
        if (!nomme) e += "le message de « Tout » ne nomme pas Alpha\n";
        if (!s.choisir(1).empty() || nbQuestions != 41 + 20) e += "Tout n'a pas Beta et Gamma : " + std::to_string(nbQuestions) + "\n";
        // A deletion done, whose "Tout" leaves the hostile entry out, says
        // both.
        s.choisir(4);
        const Avis suppression = supprimerQuestionnaire(4, &fait);
        if (!fait || suppression.size() != 2 ||
            suppression[0].enUtf8() != "Le questionnaire « Gamma » est supprimé ; ses fichiers sont gardés dans le dossier supprimes." ||
            suppression[1].enUtf8().find("« Alpha » (entrée 2)") == std::string::npos)
            e += "la suppression ne dit pas ce qui est fait et ce que « Tout » laisse\n";
        return e;
    });
    EXPECT_EQ(r, "");
    // The private files linked in are left as they were, and go.
    for (const auto& [prive, original] : {std::pair{"dov-prive-", questionsAvant}, std::pair{"dov-prive-compte-", compteAvant}}) {
        const fs::path chemin = d_.chemin().parent_path() / (prive + std::to_string(::getpid()));
        if (fs::exists(chemin)) {
            EXPECT_EQ(lireOctets(chemin), original) << chemin;
        }
        fs::remove(chemin);
    }
}

INSTANTIATE_TEST_SUITE_P(Dossiers, Hostile, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<CasHostile>& i) { return std::string(i.param.nom); });

// The catalogue files themselves: start-up never blocks nor reads a device.
TEST(HostileCatalogue, AFifoOrDeviceInPlaceOfTheCatalogueNeverBlocksStartUp) {
    for (const char* nom : {"NbItem", "Item"}) {
        for (bool fifo : {true, false}) {
            DossierTemporaire d;
            ecrireTemoin();
            fs::remove(nom);
            if (fifo) ::mkfifo(nom, 0644);
            else fs::create_symlink("/dev/zero", nom);
            const std::string r = dansUnFils([&]() -> std::string {
                reinitialiserEtat();
                MenuEnMemoire m;
                menuTest = &m;
                itemsTest[0] = m.tout();
                const Avis avis = lireCatalogue();
                menuTest = nullptr;
                const std::string attendu = std::string("Le fichier ") + nom +
                                            (fifo ? " n'est pas un fichier ordinaire" : " est un lien vers un fichier hors du dossier");
                if (avis.size() != 1 || avis[0].enUtf8().rfind(attendu, 0) != 0)
                    return "message attendu pour " + std::string(nom) + " : " + (avis.empty() ? "aucun" : avis[0].enUtf8());
                return {};
            });
            EXPECT_EQ(r, "") << nom << (fifo ? " fifo" : " périphérique");
        }
    }
}

// A link to a regular file of the folder is read (a teacher's own
// arrangement); a save never writes through it: the link is replaced by the
// new file and the file it pointed to is left as it was.
TEST(HostileCatalogue, ASaveNeverWritesThroughALink) {
    DossierTemporaire d;
    ecrireTemoin();
    fs::create_directory("garde");
    const std::string ailleurs = "garde/dovQ3-original";
    fs::rename("dovQ3", ailleurs);
    fs::create_symlink(ailleurs, "dovQ3");
    const std::string avant = lireOctets(ailleurs);
    {
        Station s;
        EXPECT_EQ(s.choisir(3), Avis{});
        EXPECT_EQ(nbQuestions, 40);
        ajouterSimple("ajoutée", 2);
        EXPECT_EQ(enregistrerQuestionnaire(), Avis{});
    }
    EXPECT_EQ(lireOctets(ailleurs), avant);
    EXPECT_FALSE(fs::is_symlink("dovQ3"));
    EXPECT_NE(lireOctets("dovQ3"), avant);
}

// A field just under the cap (200 MB of one text, the file 200 MB): loaded,
// then saved with its rebuild of "Tout", each in a child process that reads
// its own peak. Each stays within three times the file's size beyond what
// the process held before, plus a floor.
TEST(HostileMemoire, AFieldNearTheCapLoadsAndSavesWithinThreeTimesTheFile) {
    DossierTemporaire d;
    ecrireTemoin();
    constexpr std::size_t kChamp = std::size_t{200} << 20;
    {
        std::ofstream f("dovQ2", std::ios::binary | std::ios::trunc);
        const std::string bloc(1 << 20, 'x');
        for (std::size_t fait = 0; fait < kChamp; fait += bloc.size()) f.write(bloc.data(), static_cast<std::streamsize>(bloc.size()));
        f.write("\0" "2\0" "1\0" "V.bmp\0" " \0" "a\0" "b\0", 17);
    }
    ecrireOctets("dovNB2", std::string("1") + '\0');
    const std::size_t taille = static_cast<std::size_t>(fs::file_size("dovQ2"));
    const long borne = static_cast<long>(3 * taille) + (64L << 20);
    for (bool enregistrer : {false, true}) {
        const std::string r = dansUnFils([&]() -> std::string {
            Station s;
            struct rusage avant{}, apres{};
            if (enregistrer) {
                if (!s.choisir(2).empty() || nbQuestions != 1) return "Alpha ne se charge pas";
                ajouterSimple("ajoutée", 2);
            }
            ::getrusage(RUSAGE_SELF, &avant);
            if (enregistrer) {
                bool fait = false;
                const Avis a = enregistrerQuestionnaire(&fait);
                if (!fait) return "refusé : " + (a.empty() ? std::string() : a[0].enUtf8());
            } else if (!s.choisir(2).empty() || nbQuestions != 1 || premiereQuestion.question.size() != kChamp) {
                return "le champ ne se charge pas";
            }
            ::getrusage(RUSAGE_SELF, &apres);
            const long pris = (apres.ru_maxrss - avant.ru_maxrss) * 1024L;
            std::printf("[ mémoire ] %s d'un champ de %zu Mo : %ld Mo de plus (borne %ld Mo)\n",
                        enregistrer ? "enregistrement" : "chargement", kChamp >> 20, pris >> 20, borne >> 20);
            std::fflush(stdout);
            // Under AddressSanitizer the peak holds its shadow and its
            // quarantine of freed blocks: the figure is not the program's.
            if (pris > borne && !kSousSanitizer) return "mémoire : " + std::to_string(pris >> 20) + " Mo";
            return {};
        });
        EXPECT_EQ(r, "") << (enregistrer ? "enregistrement" : "chargement");
    }
}

}  // namespace
}  // namespace dov::essais
#else
namespace dov::essais {
namespace {
// Listed under Windows with what keeps each case from running there.
TEST(Hostile, AClearMessageBoundedMemoryAndEveryOtherQuestionnaireUsable) {
    GTEST_SKIP() << "each case runs in a forked child that reads its own peak memory (getrusage) and is stopped by "
                    "an alarm if it hangs; Windows has no fork, no FIFO and no /dev/zero to link to";
}
TEST(HostileCatalogue, AFifoOrDeviceInPlaceOfTheCatalogueNeverBlocksStartUp) {
    GTEST_SKIP() << "Windows has no FIFO and no /dev/zero to plant under a file's name (its reader refuses what "
                    "is not a disk file by GetFileType)";
}
TEST(HostileCatalogue, ASaveNeverWritesThroughALink) {
    GTEST_SKIP() << "a symbolic link needs a privilege on Windows, and Wine shows a Unix link as the plain file it "
                    "points to";
}
TEST(HostileMemoire, AFieldNearTheCapLoadsAndSavesWithinThreeTimesTheFile) {
    GTEST_SKIP() << "the peak is read by each forked child of its own (getrusage); Windows has no fork";
}
}  // namespace
}  // namespace dov::essais
#endif
