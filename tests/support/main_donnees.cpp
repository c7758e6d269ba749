// Test main of the data library: no Qt, so that these tests also build and
// run on Windows. The executable can also play another process that a test
// needs (support/processus.h).
#include <gtest/gtest.h>

#include "support/processus.h"

int main(int argc, char** argv) {
    int statut = 0;
    if (dov::essais::executerRole(argc, argv, statut)) return statut;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
