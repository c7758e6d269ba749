// The default picture that the project ships (demo/V.bmp, which the
// launcher and the install put in every new folder): a 24-bit bitmap of the
// kind the earlier Windows program reads, and a picture that suggests no
// verdict, since it stands beside right and wrong answers alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "images/bmp.h"
#include "support/support.h"
#include "vcl/essai.h"
#include "vcl/formes.h"

namespace {

const std::filesystem::path kFichier = std::filesystem::path(DOV_TEST_DATA) / ".." / ".." / "demo" / "V.bmp";

std::uint32_t mot(const std::string& s, std::size_t i, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    return v;
}

TEST(ImageParDefaut, UnBitmap24BitsSansCompression) {
    const std::string o = dov::essais::lireOctets(kFichier);
    const std::uint32_t ligne = (350 * 3 + 3) / 4 * 4;
    ASSERT_EQ(o.size(), 54 + ligne * 200);
    EXPECT_EQ(o.substr(0, 2), "BM");
    EXPECT_EQ(mot(o, 2, 4), o.size());
    EXPECT_EQ(mot(o, 10, 4), 54u) << "the pixels right after the two headers";
    EXPECT_EQ(mot(o, 14, 4), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(mot(o, 18, 4), 350u);
    EXPECT_EQ(mot(o, 22, 4), 200u) << "rows bottom-up";
    EXPECT_EQ(mot(o, 26, 2), 1u);
    EXPECT_EQ(mot(o, 28, 2), 24u);
    EXPECT_EQ(mot(o, 30, 4), 0u) << "BI_RGB";
    EXPECT_EQ(mot(o, 34, 4), ligne * 200);
    EXPECT_EQ(mot(o, 46, 4), 0u) << "no palette";
}

TEST(ImageParDefaut, NiVertNiRouge) {
    dov::bmp::Image image;
    ASSERT_TRUE(dov::bmp::decoder(dov::essais::lireOctets(kFichier), image));
    ASSERT_EQ(image.largeur, 350);
    ASSERT_EQ(image.hauteur, 200);
    // No pixel whose green or red stands out from the two other colours:
    // nothing reads as "right" or "wrong" (a green tick, a red cross).
    int colores = 0, bleus = 0;
    for (int y = 0; y < image.hauteur; ++y)
        for (int x = 0; x < image.largeur; ++x) {
            const std::uint32_t p = image.pixel(x, y);
            const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                      b = static_cast<int>(p & 0xFF);
            if ((g > r + 24 && g > b + 24) || (r > g + 24 && r > b + 24)) ++colores;
            if (b > r + 60) ++bleus;
        }
    EXPECT_EQ(colores, 0);
    EXPECT_GT(bleus, 350 * 200 / 8) << "the emblem's badge is there";
}

TEST(ImageParDefaut, LeProgrammeLaCharge) {
    vcl::essai::reinitialiser();
    vcl::TForm forme(nullptr);
    vcl::TImage image(&forme);
    image.setAutoSize(true);
    image.LoadFromFile(dov::Texte(kFichier.string()));
    EXPECT_EQ(image.largeurImage(), 350);
    EXPECT_EQ(image.hauteurImage(), 200);
}

}  // namespace
