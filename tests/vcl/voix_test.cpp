// The system's voice for real: speech-dispatcher, started here for this test
// alone (its settings and socket in a folder of the test's, espeak-ng
// speaking French, the sound thrown away through libao's null driver as
// there is no sound card), takes a text from Qt's text-to-speech and speaks
// it to its end. A build or a machine without the voice fails here.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/support.h"
#include "vcl/voix.h"

// Under AddressSanitizer: speech-dispatcher's client reads the list of its
// thousands of voices with one strstr() after another, and the sanitizer's
// checked strstr() measures the whole rest of the list each time, which
// takes many minutes; the list is speech-dispatcher's text, not this
// program's. Unused in other builds.
extern "C" const char* __asan_default_options() { return "intercept_strstr=0"; }
// And a list of the client's that Qt's speech-dispatcher plugin reads and
// never frees (libspeechd's own allocation, 418 bytes once per engine).
extern "C" const char* __lsan_default_suppressions() { return "leak:libspeechd.so\n"; }

namespace {

namespace fs = std::filesystem;

class VraieVoix : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path d = dossier_.chemin();
        fs::create_directories(d / "config/speech-dispatcher");
        fs::create_directories(d / "run");
        fs::permissions(d / "run", fs::perms::owner_all);
        std::ofstream(d / "config/speech-dispatcher/speechd.conf")
            << "AudioOutputMethod \"libao\"\n"
               "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
               "DefaultModule espeak-ng\n"
               "DefaultLanguage \"fr\"\n";
        std::ofstream(d / ".libao") << "default_driver=null\n";
        // speech-dispatcher is started by its client, with these.
        setenv("HOME", d.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (d / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (d / "run").c_str(), 1);
        setenv("XDG_CACHE_HOME", (d / "cache").c_str(), 1);
        unsetenv("SPEECHD_ADDRESS");
    }
    void TearDown() override {
        vcl::voix::reinitialiser();
        // The speech-dispatcher this test started, by the number it wrote.
        std::ifstream pid(dossier_.chemin() / "run/speech-dispatcher/pid/speech-dispatcher.pid");
        long n = 0;
        if (pid >> n && n > 1) kill(static_cast<pid_t>(n), SIGTERM);
    }
    dov::essais::DossierTemporaire dossier_;
};

TEST_F(VraieVoix, SpeechDispatcherLitLeTexteJusquauBout) {
    std::unique_ptr<vcl::voix::Moteur> m = vcl::voix::moteurDuSysteme();
    ASSERT_NE(m, nullptr) << "the build has no speech module (Qt's text-to-speech)";
    // The engine connects and lists its voices.
    QElapsedTimer t;
    t.start();
    while (!m->disponible() && t.elapsed() < 20000) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    ASSERT_TRUE(m->disponible()) << "no voice: speech-dispatcher or espeak-ng missing";
    m->lire({dov::Texte("Question 1 sur 2"), dov::Texte("Reponse 1 : Couper le courant")}, 0.25);
    t.restart();
    while (m->lecturesFinies() < 1 && t.elapsed() < 30000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_EQ(m->lecturesFinies(), 1) << "the text was not spoken to its end";
}

}  // namespace
#else
namespace {
// Listed under Windows with what keeps the case from running there.
TEST(VraieVoix, SpeechDispatcherLitLeTexteJusquauBout) {
    GTEST_SKIP() << "speech-dispatcher is a Linux desktop's voice, a host program that Wine cannot run; Windows "
                    "speaks through its own engine";
}
}  // namespace
#endif
