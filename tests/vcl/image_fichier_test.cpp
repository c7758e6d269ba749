// Where a picture is read from: only a regular file, opened without
// blocking. A picture name that is a FIFO, a link to a device or a folder is
// refused at once, with a French message naming it; a link to a picture kept
// elsewhere is followed.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "support/support.h"
#include "vcl/formes.h"

namespace {

namespace fs = std::filesystem;
using dov::essais::DossierTemporaire;

std::string refus(vcl::TImage& image, const char* nom) {
    try {
        image.LoadFromFile(nom);
    } catch (const vcl::Exception& e) {
        return e.Message.enUtf8();
    }
    return "chargée";
}

TEST(ImageFichier, OnlyARegularFileIsReadAndTheOpenNeverBlocks) {
    DossierTemporaire d;
    vcl::TForm forme{nullptr};
    vcl::TImage image{&forme};
    image.setAutoSize(true);
    ::mkfifo("tube.bmp", 0644);
    fs::create_symlink("/dev/zero", "zero.bmp");
    fs::create_directory("dossier.bmp");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(refus(image, "tube.bmp"),
              "Le fichier tube.bmp n'est pas un fichier ordinaire (c'est un tube, un périphérique ou une prise) : il n'est pas lu.");
    EXPECT_EQ(refus(image, "zero.bmp"),
              "Le fichier zero.bmp n'est pas un fichier ordinaire (c'est un tube, un périphérique ou une prise) : il n'est pas lu.");
    EXPECT_EQ(refus(image, "dossier.bmp"), "Impossible d'ouvrir le fichier dossier.bmp");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));

    const fs::path ailleurs = d.chemin().parent_path() / ("dov-image-" + std::to_string(::getpid()) + ".bmp");
    dov::essais::ecrireOctets(ailleurs, dov::essais::bmpUni(4, 3, 10, 20, 30));
    fs::create_symlink(ailleurs, "lien.bmp");
    EXPECT_EQ(refus(image, "lien.bmp"), "chargée");
    EXPECT_EQ(image.Width(), 4);
    fs::remove(ailleurs);
}

}  // namespace
#else
namespace {
// Listed under Windows with what keeps the case from running there.
TEST(ImageFichier, OnlyARegularFileIsReadAndTheOpenNeverBlocks) {
    GTEST_SKIP() << "Windows has no FIFO and no /dev/zero to plant under a picture's name, and a symbolic link "
                    "needs a privilege there (Wine shows a Unix link as the plain file it points to)";
}
}  // namespace
#endif
