// Test main: the offscreen application object exists for every test, and
// every modal interaction is answered by the test seam.
#include <gtest/gtest.h>

#include <cstdlib>

#include "vcl/demarrage_windows.h"
#include "vcl/essai.h"
#include "vcl/formes.h"

int main(int argc, char** argv) {
    vcl::preparerProcessus(argc, argv);
#ifdef _WIN32
    _putenv_s("QT_QPA_PLATFORM", "offscreen");
#else
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    // On before the application: what Qt says while it starts goes to the
    // tests' log, not to the user's.
    vcl::essai::activer();
    vcl::TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
