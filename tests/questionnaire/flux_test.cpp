// The data-file streams: the text-mode translation, the field and number
// readers, and the group write that never leaves half a file.
#include "questionnaire/flux.h"
#include "questionnaire/journal.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "outils_questionnaire.h"
#include "support/pannes.h"
#ifdef _WIN32
#include "support/processus.h"
#endif

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

// Each row is checked through the free function and through a stream built from the same bytes, so
// the two cannot drift apart. A 0x1A ends the text wherever it stands: x 00 y 1A z 00 reads as x
// 00 y, and a leading 1A gives nothing.
TEST(Traduction, ReadingDropsEveryCrAndStopsAt1A) {
    const struct {
        std::string disque, lu;
    } cas[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\r\nb", "a\nb"},
        {"a\r\r\nb", "a\nb"},
        {"\r\r\r", ""},
        {"a\rb\r", "ab"},
        {octets({'x', 0, 'y', 0x1A, 'z', 0}), octets({'x', 0, 'y'})},
        {octets({0x1A, 'a'}), ""},
        {"\xE9\x9C\x92", "\xE9\x9C\x92"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(traduireLecture(c.disque), c.lu) << enHexa(c.disque);
        EXPECT_EQ(FluxLecture::depuisOctets(c.disque).contenu(), c.lu) << enHexa(c.disque);
    }
}

TEST(Traduction, WritingTurnsEachLfIntoCrLf) {
    const struct {
        std::string memoire, disque;
    } cas[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\nb", "a\r\nb"},
        {"a\r\nb", "a\r\r\nb"},
        {"\n\n", "\r\n\r\n"},
        {"\r", "\r"},
        {octets({0, 0x1A, '\n'}), octets({0, 0x1A, '\r', '\n'})},
    };
    for (const auto& c : cas) {
        // The output string starts non-empty because the translation must append to what the
        // caller already holds, not replace it.
        std::string s = "deja";
        traduireEcriture(c.memoire, s);
        EXPECT_EQ(s, "deja" + c.disque) << enHexa(c.memoire);
    }
}

TEST(Traduction, AFileIsReadWholeWithTheTranslation) {
    DossierTemporaire d;
    std::string gros;
    // Every seventh piece is a CR CR LF. That makes 42858 line breaks and 257142 "ab", so 642858
    // bytes on disk become 557142 once the CRs are gone.
    for (int i = 0; i < 300000; ++i) gros += (i % 7 == 0) ? "\r\r\n" : "ab";
    // The tail after the 0x1A is left out of the expected text below, so a reader that runs past
    // the mark fails the comparison.
    ecrireOctets("gros", gros + "\x1A" + "reste");
    FluxLecture f("gros");
    ASSERT_TRUE(f.ouvert());
    EXPECT_EQ(f.contenu(), traduireLecture(gros));
    EXPECT_FALSE(FluxLecture("absent").ouvert());
    fs::create_directory("dossier");
    EXPECT_FALSE(FluxLecture("dossier").ouvert());
}

TEST(LectureTexte, FieldsWithLineBreaksEmptyFieldsAndTheEnd) {
    // Building the stream drops the CRs, so the fields are read from "A\nB", an empty field, "x\n"
    // and an unterminated "fin". The reader then gives CR CR LF for each LF, which is why the bare
    // LF after x comes back with two CRs it never had on disk.
    FluxLecture f = FluxLecture::depuisOctets(octets({'A', 0x0D, 0x0D, 0x0A, 'B', 0, 0, 'x', '\n', 0, 'f', 'i', 'n'}));
    // The text starts filled so that a read which appended, or left the old value in place, would
    // show.
    Texte t("garbage");
    lireTexte(f, t);
    EXPECT_EQ(t, octets({'A', 0x0D, 0x0D, 0x0A, 'B'}));
    lireTexte(f, t);
    EXPECT_EQ(t, "");
    lireTexte(f, t);
    EXPECT_EQ(t, "x\r\r\n");
    // The file ends before the 0x00: what was read so far.
    lireTexte(f, t);
    EXPECT_EQ(t, "fin");
    EXPECT_TRUE(f.fin());
    // Reading again at the end must empty the text; the previous "fin" may not survive.
    lireTexte(f, t);
    EXPECT_EQ(t, "");
}

TEST(LectureTexte, AFieldLongerThan1999BytesLoadsWhole) {
    std::string champ;
    for (int i = 0; i < 5000; ++i) champ += static_cast<char>('a' + i % 26);
    FluxLecture f = FluxLecture::depuisOctets(champ + '\0' + "suite" + '\0');
    Texte t;
    lireTexte(f, t);
    EXPECT_EQ(t.size(), 5000u);
    EXPECT_EQ(t.octets(), champ);
    // The second field comes out right only if the long read stopped just after its own 0x00, with
    // no remainder left to be taken for the next field.
    lireTexte(f, t);
    EXPECT_EQ(t, "suite");
}

// One byte is consumed after the number whatever it is, normally the 0x00 that ends it. So "12ab"
// gives 12 and leaves "b", and "abc", which has no digits, gives 0 and still loses its "a". Values
// out of range stop at the 32-bit limits instead of wrapping round.
TEST(LectureNombre, AsFscanfThenOneByte) {
    const struct {
        std::string disque;
        std::int32_t valeur;
        std::string reste;
    } cas[] = {
        {octets({'4', '2', 0, 'x'}), 42, "x"},
        {octets({'-', '7', 0, 'x'}), -7, "x"},
        {octets({'+', '7', 0, 'x'}), 7, "x"},
        {octets({' ', '\t', '\n', '1', '2', 0, 'x'}), 12, "x"},
        {octets({0, 'x'}), 0, "x"},
        {octets({'0', '0', '3', 0, 'x'}), 3, "x"},
        {"12ab", 12, "b"},
        {"abc", 0, "bc"},
        {"2147483647", INT32_MAX, ""},
        {"2147483648", INT32_MAX, ""},
        {"99999999999999999999999", INT32_MAX, ""},
        {"-2147483648", INT32_MIN, ""},
        {"-99999999999999999999", INT32_MIN, ""},
        {"", 0, ""},
        {"   ", 0, ""},
    };
    for (const auto& c : cas) {
        FluxLecture f = FluxLecture::depuisOctets(c.disque);
        EXPECT_EQ(lireNombre(f), c.valeur) << enHexa(c.disque);
        // The position may not pass the end even when there was no byte left to consume: substr
        // throws if it starts beyond the string's size.
        EXPECT_EQ(f.contenu().substr(f.position()), c.reste) << enHexa(c.disque);
    }
}

TEST(Ecriture, NumbersAndFieldsWithTheTranslation) {
    FluxEcriture e;
    e.ecrireNombre(-12);
    e.ecrireNul();
    e.ecrireChamp("a\r\nb");
    e.ecrireChamp("");
    e.ecrireChamp(Texte(octets({'x', 0, 'y'})));
    // The number brings no terminator of its own, hence the separate zero byte after 2D 31 32. A
    // field ends itself: the CR already in memory stays and the LF gains another, giving 0D 0D 0A.
    // The zero byte inside "x 00 y" is not written, as it would cut the field in two on reading.
    EXPECT_EQ(enHexa(e.surDisque()), "2D 31 32 00 61 0D 0D 0A 62 00 00 78 79 00");
}

TEST(EcritureGroupee, WritesEveryFileWholeAndLeavesNoTemporaryFile) {
    DossierTemporaire d;
    ecrireOctets("un", "ancien contenu");
    EcritureGroupee g;
    g.ajouter("un", "nouveau");
    // The length is given explicitly because a plain literal would stop at the embedded zero byte.
    g.ajouter("deux", std::string("a\0b", 3));
    EXPECT_TRUE(g.valider().empty());
    EXPECT_EQ(lireOctets("un"), "nouveau");
    EXPECT_EQ(lireOctets("deux"), std::string("a\0b", 3));
    // Nothing of the write is left but the folder's lock file and its
    // journal, marked done.
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(d.chemin())) noms.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(noms.begin(), noms.end());
    EXPECT_EQ(noms, (std::vector<std::string>{"deux", "dov.journal", "dov.verrou", "un"}));
    EXPECT_EQ(lireOctets("dov.journal").substr(0, 4), "XOV ");
}

// The refused target is the second of the group, so the first, perfectly writable, must keep its
// old content too.
TEST(EcritureGroupee, ATargetThatIsADirectoryStopsTheWholeGroup) {
    DossierTemporaire d;
    ecrireOctets("un", "ancien");
    fs::create_directory("deux");
    EcritureGroupee g;
    g.ajouter("un", "nouveau");
    g.ajouter("deux", "x");
    const Avis avis = g.valider();
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0], messageEchecEcriture("deux"));
    EXPECT_EQ(lireOctets("un"), "ancien");
    for (const auto& e : fs::directory_iterator(d.chemin()))
        EXPECT_FALSE(journal::estNomDOperation(e.path().filename().string())) << e.path();
}

#ifdef __linux__
// Sets or clears the immutable flag of a file; false when this machine or
// user cannot.
bool rendreImmuable(const char* nom, bool oui) {
    const int fd = ::open(nom, O_RDONLY);
    if (fd < 0) return false;
    int drapeaux = 0;
    // The current flags are read first and only the immutable bit is changed, so the file's other
    // attributes survive. Either ioctl can fail, for want of privilege or of support in the file
    // system, and the caller then skips its test.
    bool fait = ::ioctl(fd, FS_IOC_GETFLAGS, &drapeaux) == 0;
    if (fait) {
        drapeaux = oui ? (drapeaux | FS_IMMUTABLE_FL) : (drapeaux & ~FS_IMMUTABLE_FL);
        fait = ::ioctl(fd, FS_IOC_SETFLAGS, &drapeaux) == 0;
    }
    ::close(fd);
    return fait;
}
#endif

TEST(EcritureGroupee, ARenameRefusedHalfWayPutsTheOldFilesBack) {
    DossierTemporaire d;
    ecrireOctets("un", "ancien un");
    ecrireOctets("trois", "ancien trois");
    // A file nobody may replace, its rename coming after the first two: on
    // Windows one that another program holds open without sharing, on Linux
    // an immutable one.
#ifdef _WIN32
    auto tenu = std::make_unique<FichierTenuAilleurs>("trois");
    ASSERT_EQ(tenu->erreur(), "");
#elif defined(__linux__)
    if (!rendreImmuable("trois", true)) GTEST_SKIP() << "no immutable files here";
#else
    GTEST_SKIP() << "no file that nobody may replace on this system";
#endif
    // The group mixes a file to replace, one to create and one that refuses, so undoing it means
    // restoring "un" and removing "deux" altogether.
    EcritureGroupee g;
    g.ajouter("un", "nouveau un");
    g.ajouter("deux", "nouveau deux");
    g.ajouter("trois", "nouveau trois");
    const Avis avis = g.valider();
#ifdef _WIN32
    // The handle is released before the checks, since "trois" is read again below and was held
    // without sharing.
    tenu.reset();
#elif defined(__linux__)
    // The flag is cleared before the first assertion: an early return would otherwise leave a file
    // that cannot be deleted with its folder.
    rendreImmuable("trois", false);
#endif
    ASSERT_EQ(avis.size(), 1u);
#ifdef _WIN32
    // Found out before anything is made.
    EXPECT_EQ(avis[0], "Le fichier trois est ouvert par un autre programme qui ne le laisse pas remplacer : l'enregistrement n'est pas fait. Fermez ce programme, puis recommencez."_t);
#else
    EXPECT_EQ(avis[0], "Le fichier trois n'a pas pu être remplacé : l'enregistrement n'est pas fait."_t);
#endif
    EXPECT_EQ(lireOctets("un"), "ancien un");
    EXPECT_FALSE(fichierExiste("deux"));
    EXPECT_EQ(lireOctets("trois"), "ancien trois");
    std::vector<std::string> restes;
    for (const auto& e : fs::directory_iterator(d.chemin())) restes.push_back(e.path().filename().string());
    std::sort(restes.begin(), restes.end());
    // The folder's lock file stays, and the journal marked done by its first
    // byte (never "DOV…"); nothing else of the write. On Windows the held
    // file is found out before anything is made: no journal at all.
#ifdef _WIN32
    EXPECT_EQ(restes, (std::vector<std::string>{"dov.verrou", "trois", "un"}));
#else
    EXPECT_EQ(restes, (std::vector<std::string>{"dov.journal", "dov.verrou", "trois", "un"}));
#endif
    EXPECT_NE(lireOctets("dov.journal").rfind("DOV", 0), 0u);
}

TEST(EcritureGroupee, TheMessageNamesTheFile) {
    EXPECT_EQ(messageEchecEcriture("dovQ3"),
              "Le fichier dovQ3 n'a pas pu être écrit : l'enregistrement n'est pas fait."_t);
}

TEST(EcritureGroupee, AReadOnlyDirectoryKeepsEveryOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder's read-only attribute stops no write on Windows; its refusals are the held-file cases";
#else
    DossierTemporaire d;
    ecrireOctets("NbItem", octets({'3', 0}));
    ecrireOctets("dovQ3", "ancien");
    // In a child: root writes anyway, so the write runs there as an
    // unprivileged user.
    const std::string message = dansUnFils([]() -> std::string {
        // A non-empty result means the failure could not be set up; it is handed to the parent as
        // the child's message instead of running the write under ordinary conditions.
        if (const std::string e = installerPanne(CasPanne{"lecture_seule", Panne::LectureSeule, 0}); !e.empty()) return e;
        EcritureGroupee g;
        g.ajouter("NbItem", octets({'4', 0}));
        g.ajouter("dovQ3", "nouveau");
        const Avis avis = g.valider();
        if (avis.size() != 1) return "attendu un message, reçu " + std::to_string(avis.size());
        return avis[0].enUtf8();
    });
    ::chmod(d.chemin().c_str(), 0700);
    // The prefix marks a machine where the case cannot run, and its 7 characters are cut from the
    // reason shown. The folder's rights are set again just above, before this early exit can be
    // taken.
    if (message.rfind("SAUTER:", 0) == 0) GTEST_SKIP() << message.substr(7);
    EXPECT_EQ(message, "Le fichier NbItem n'a pas pu être écrit (accès refusé à ce compte) : l'enregistrement n'est pas fait.");
    EXPECT_EQ(lireOctets("NbItem"), octets({'3', 0}));
    EXPECT_EQ(lireOctets("dovQ3"), "ancien");
#endif
}

// A file-size limit works for every user, root included: the group write
// runs in a child process under the limit; the parent checks the disk.
TEST(EcritureGroupee, AFileSizeLimitKeepsEveryOldFileWhole) {
#ifdef _WIN32
    GTEST_SKIP() << "a file-size limit (setrlimit) in a forked child: POSIX only";
#else
    DossierTemporaire d;
    const std::string ancienCompte = octets({'2', 0});
    const std::string ancienQ(3000, 'a');
    ecrireOctets("dovNB3", ancienCompte);
    ecrireOctets("dovQ3", ancienQ);
    // The child's memory is its own after the fork, so the message comes back through this pipe
    // and the count of messages through the exit status.
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves by _exit on every path; returning from here would destroy the parent's
    // folder object and carry on with the remaining tests in a second process.
    if (pid == 0) {
        ::close(tube[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past 4096 bytes fails with an error the program can
        // report; by default the signal would kill the child.
        struct rlimit limite{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limite);
        EcritureGroupee g;
        // These 2 bytes fit under the limit and the 100000 of dovQ3 do not, so the group fails
        // after a file that could be written, and that one must be given up as well.
        g.ajouter("dovNB3", octets({'9', 0}));
        g.ajouter("dovQ3", std::string(100000, 'b'));
        const Avis avis = g.valider();
        const std::string m = avis.empty() ? std::string() : avis[0].octets();
        if (::write(tube[1], m.data(), m.size()) < 0) ::_exit(3);
        ::_exit(avis.size() == 1 ? 0 : 2);
    }
    ::close(tube[1]);
    std::string message;
    char b[256];
    // The loop ends when the last write end closes, which is why the parent closed its own copy
    // first. Draining the pipe before waiting also means the child can never block on a full one.
    for (ssize_t n; (n = ::read(tube[0], b, sizeof b)) > 0;) message.append(b, static_cast<std::size_t>(n));
    ::close(tube[0]);
    int statut = 0;
    ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
    // The exit code has a meaning only if the child ended by itself: 0 for exactly one message, 2
    // for another count, 3 when the pipe could not be written.
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
    // The system's reason, in French, in the message that names the file.
    EXPECT_EQ(Texte(message), "Le fichier dovQ3 n'a pas pu être écrit (le fichier dépasse la taille permise) : l'enregistrement n'est pas fait."_t);
    EXPECT_EQ(lireOctets("dovNB3"), ancienCompte);
    EXPECT_EQ(lireOctets("dovQ3"), ancienQ);
    EXPECT_FALSE(fichierExiste("dovQ3.ecriture"));
    EXPECT_FALSE(fichierExiste("dovNB3.ecriture"));
#endif
}

}  // namespace
}  // namespace dov::essais
