// The bitmap reader on its own: what a file's bytes can stand for is checked
// before the pixels are allocated (the memory is counted by the operators of
// fuzz/allocations.cpp), the caps, every variant against its 24-bit rewrite,
// and the fuzz target's seeds and kept inputs replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/bitmaps.h"
#include "../../fuzz/invariants_bmp.h"
#include "images/bmp.h"
#include "support/support.h"

namespace {

namespace bitmaps = dov::fuzz::bitmaps;
namespace fs = std::filesystem;
using dov::bmp::decoder;
using dov::bmp::Image;

// The reader's bookkeeping (its colour table) stays below this; a pixel
// buffer of a refused picture would not.
constexpr std::uint64_t kPeu = 4096;

struct Lecture {
    bool lue = false;
    std::uint64_t alloues = 0;
    Image image;
};

Lecture lire(const std::string& octets) {
    Lecture l;
    dov::fuzz::MesureAllocations m;
    l.lue = decoder(octets, l.image);
    l.alloues = m.octets();
    return l;
}

// The counting operators are linked and count, or every memory check below
// would pass for nothing.
TEST(Bmp, LeCompteDesAllocationsVoitChaqueOctet) {
    dov::fuzz::MesureAllocations m;
    std::vector<char> v(1 << 20);
    auto* p = new int[1000];
    delete[] p;
    EXPECT_GE(m.octets(), (1u << 20) + 4000u);
    EXPECT_EQ(v.size(), 1u << 20);
}

TEST(Bmp, LesDeuxFichiersMenteursSontRefusesSansAllouerLeursPixels) {
    const std::string entete = bitmaps::enteteMenteur();
    const std::string rle = bitmaps::rleTronque();
    ASSERT_EQ(entete.size(), 64u);
    ASSERT_EQ(rle.size(), 1024u);
    for (const std::string* f : {&entete, &rle}) {
        const Lecture l = lire(*f);
        EXPECT_FALSE(l.lue) << f->size();
        EXPECT_LT(l.alloues, kPeu) << f->size() << " bytes claiming 5792 x 5792";
    }
}

// Every cut of an uncompressed file before the end of its last row's pixels
// is refused before the pixel buffer (here 5 KB) is made.
TEST(Bmp, UneImageSansCompressionDoitAvoirSesLignesAvantDAllouer) {
    constexpr int kL = 65, kH = 20;
    static_assert(4 * kL * kH > kPeu);
    const bitmaps::Dessin d = bitmaps::motif(kL, kH);
    for (const bitmaps::Variante& v : bitmaps::kVariantes) {
        if (v.compression == bitmaps::kRle8 || v.compression == bitmaps::kRle4) continue;
        SCOPED_TRACE(v.nom);
        const std::string f = bitmaps::fichier(v, d);
        const std::size_t utiles = (kL * static_cast<std::size_t>(v.bits) + 7) / 8;
        const std::size_t pas = (kL * static_cast<std::size_t>(v.bits) + 31) / 32 * 4;
        const std::size_t fin = f.size() - pas + utiles;  // the last row's padding may be missing
        ASSERT_TRUE(lire(f.substr(0, fin)).lue);
        std::vector<std::size_t> acceptees, allouees;  // lengths of cut files
        for (std::size_t n = 0; n < fin; n += (n < 200 ? 1 : 7)) {
            const Lecture l = lire(f.substr(0, n));
            if (l.lue) acceptees.push_back(n);
            if (l.alloues >= kPeu) allouees.push_back(n);
        }
        EXPECT_EQ(acceptees, std::vector<std::size_t>{});
        EXPECT_EQ(allouees, std::vector<std::size_t>{});
    }
}

// An RLE stream may claim 255 pixels for each 2 bytes of its codes up to its
// end, whatever its codes do: a stream of escapes alone (end of line, delta,
// end of picture) stands for a picture exactly up to that bound.
TEST(Bmp, UnFluxRleNeDecritPasPlusDePixelsQueSesOctetsNePermettent) {
    struct Cas {
        const char* nom;
        std::string flux;
        int largeur, hauteur;
        bool lue;
    };
    auto fois = [](const std::string& code, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += code;
        return s;
    };
    const std::string finDeLigne("\0\0", 2), delta("\0\x02\xFF\xFF", 4), finDImage("\0\x01", 2);
    const std::string run255("\xFF\x01", 2);
    const Cas cas[] = {
        {"fins de ligne, 255 par ligne", fois(finDeLigne, 40), 255, 40, true},
        {"fins de ligne, 256 par ligne", fois(finDeLigne, 40), 256, 40, false},
        {"deltas, 2 de large", fois(delta, 4), 2, 4 * 255, true},
        {"deltas, 3 de large", fois(delta, 4), 3, 4 * 255, false},
        {"fin d'image tôt, 510 pixels", run255 + finDImage, 30, 17, true},
        {"fin d'image tôt, 511 pixels", run255 + finDImage, 511, 1, false},
        {"octets après la fin d'image", run255 + finDImage + std::string(10000, '\0'), 511, 1, false},
        {"flux coupé, 1020 pixels", fois(run255, 4), 1020, 1, true},
        {"flux coupé, 1021 pixels", fois(run255, 4), 1021, 1, false},
    };
    const std::vector<std::uint32_t> palette = {0xFF102030, 0xFFFFFFFF};
    for (const Cas& c : cas)
        for (const bitmaps::Variante& v : {bitmaps::Variante{"RLE8", 8, bitmaps::Entete::Info40, bitmaps::kRle8},
                                           bitmaps::Variante{"RLE4", 4, bitmaps::Entete::Info40, bitmaps::kRle4}}) {
            SCOPED_TRACE(std::string(c.nom) + ", " + v.nom);
            const Lecture l = lire(bitmaps::assembler(v, c.largeur, c.hauteur, palette, c.flux));
            EXPECT_EQ(l.lue, c.lue);
            if (!l.lue) {
                EXPECT_LT(l.alloues, kPeu);
            }
        }
}

// A picture whose stream stops early but still within its claim shows what
// its codes paint; what is missing is the first colour, as the skipped
// pixels are.
TEST(Bmp, UnRleCoupeMaisPlausibleMontreCeQuIlContient) {
    const bitmaps::Dessin d = bitmaps::motif(40, 40);
    const bitmaps::Variante v{"RLE8", 8, bitmaps::Entete::Info40, bitmaps::kRle8};
    const std::string entier = bitmaps::fichier(v, d);
    const std::size_t debut = 14 + 40 + 4 * 8;
    // The rows are stored from the bottom; cut after about half of them.
    const std::string coupe = entier.substr(0, debut + (entier.size() - debut) / 2);
    Image image;
    ASSERT_TRUE(decoder(coupe, image));
    ASSERT_EQ(image.largeur, 40);
    ASSERT_EQ(image.hauteur, 40);
    EXPECT_EQ(image.pixel(39, 39), bitmaps::attendu(v, d, 39, 39)) << "the bottom row is there";
    EXPECT_EQ(image.pixel(7, 0), d.palette[0]) << "the top row is not";
}

// The cap: 2^25 pixels, 32767 a side. A picture beyond it is refused before
// its pixels are allocated.
TEST(Bmp, LePlafondDesPixelsEtDesCotes) {
    struct Cas {
        int largeur, hauteur;
        bool lue;
    };
    const Cas cas[] = {
        {8192, 4096, true}, {8192, 4097, false}, {4096, 8193, false}, {32767, 1, true}, {32768, 1, false}, {1, 32768, false},
    };
    static_assert(std::int64_t{8192} * 4096 == dov::bmp::kPixelsMax);
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.largeur) + " x " + std::to_string(c.hauteur));
        const Lecture l = lire(bitmaps::noir1Bit(c.largeur, c.hauteur));
        ASSERT_EQ(l.lue, c.lue);
        if (!l.lue) {
            EXPECT_LT(l.alloues, kPeu);
            continue;
        }
        EXPECT_EQ(l.image.largeur, c.largeur);
        EXPECT_EQ(l.image.hauteur, c.hauteur);
        EXPECT_EQ(l.image.pixels.size(), static_cast<std::size_t>(c.largeur) * static_cast<std::size_t>(c.hauteur));
        EXPECT_LE(l.alloues, 4 * l.image.pixels.size() + kPeu);
        EXPECT_EQ(l.image.pixel(c.largeur - 1, c.hauteur - 1), 0xFF000000u);
    }
}

// Every variant, at sizes where rows need padding and runs and literal
// groups mix, gives the pixels it was written from, and so does its 24-bit
// rewrite.
TEST(Bmp, ChaqueVarianteRendSesPixelsEtSaReecritureEn24Bits) {
    for (const bitmaps::Variante& v : bitmaps::kVariantes)
        for (const auto& [l, h] : {std::pair{1, 1}, {17, 9}, {300, 2}}) {
            SCOPED_TRACE(std::string(v.nom) + " " + std::to_string(l) + " x " + std::to_string(h));
            const bitmaps::Dessin d = bitmaps::motif(l, h);
            Image image;
            ASSERT_TRUE(decoder(bitmaps::fichier(v, d), image));
            ASSERT_EQ(image.largeur, l);
            ASSERT_EQ(image.hauteur, h);
            int differents = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < l; ++x) differents += image.pixel(x, y) != bitmaps::attendu(v, d, x, y);
            EXPECT_EQ(differents, 0);
            EXPECT_EQ(dov::fuzz::verifierBmp(bitmaps::fichier(v, d)), "");
        }
}

// The seeds of the fuzz target and the inputs kept from its runs keep every
// invariant of the target.
TEST(Bmp, LesEntreesDuFuzzGardentChaqueInvariant) {
    const fs::path fuzz = fs::path(DOV_TEST_DATA).parent_path().parent_path() / "fuzz";
    for (const char* dossier : {"corpus/bmp", "regressions/bmp"}) {
        int n = 0;
        for (const auto& e : fs::directory_iterator(fuzz / dossier)) {
            if (!e.is_regular_file() || e.path().filename().string()[0] == '.') continue;
            EXPECT_EQ(dov::fuzz::verifierBmp(dov::essais::lireOctets(e.path())), "") << e.path();
            ++n;
        }
        EXPECT_GT(n, 0) << dossier;
    }
}

// The checks themselves see each fault they look for, in readers made
// faulty on purpose around the real one.
bool alloueAvantDeRefuser(std::string_view o, Image& image) {
    std::vector<std::uint32_t> pixels(std::size_t{1} << 20);
    return pixels[o.size() % pixels.size()] == 42 && decoder(o, image);
}
bool refuseMaisChange(std::string_view o, Image& image) {
    image.largeur = 3;
    return decoder(o, image) && false;
}
bool transparent(std::string_view o, Image& image) {
    if (!decoder(o, image)) return false;
    image.pixels.back() &= 0x00FFFFFF;
    return true;
}
bool uneLigneDeTrop(std::string_view o, Image& image) {
    if (!decoder(o, image)) return false;
    image.pixels.resize(image.pixels.size() + static_cast<std::size_t>(image.largeur));
    return true;
}
bool changeant(std::string_view o, Image& image) {
    static std::uint32_t n = 0;
    if (!decoder(o, image)) return false;
    image.pixels[0] ^= ++n;
    return true;
}
// Red and blue swapped in 24-bit files only: every file reads the same twice,
// but the 24-bit rewrite of another variant does not read back.
bool rougeEtBleuInversesEn24Bits(std::string_view o, Image& image) {
    if (!decoder(o, image)) return false;
    if (o.size() > 28 && o[28] == 24)
        for (std::uint32_t& p : image.pixels) p = (p & 0xFF00FF00u) | (p >> 16 & 0xFF) | (p & 0xFF) << 16;
    return true;
}

TEST(Bmp, LesVerificationsVoientCeQuEllesCherchent) {
    const std::string petit = bitmaps::fichier({"8 bits", 8}, bitmaps::motif(4, 2));
    ASSERT_EQ(dov::fuzz::verifierBmp(petit), "");
    ASSERT_EQ(dov::fuzz::verifierBmp(bitmaps::rleTronque()), "");
    // Read 8 pixels per byte of rows and 255 per 2 bytes of RLE codes.
    EXPECT_EQ(dov::fuzz::pixelsPermis(bitmaps::enteteMenteur()), 8u * 64);
    EXPECT_EQ(dov::fuzz::pixelsPermis(bitmaps::rleTronque()), 512u * 255);
    EXPECT_NE(dov::fuzz::verifierBmp(bitmaps::rleTronque(), alloueAvantDeRefuser), "");
    EXPECT_NE(dov::fuzz::verifierBmp("BM", refuseMaisChange), "");
    EXPECT_NE(dov::fuzz::verifierBmp(petit, transparent), "");
    EXPECT_NE(dov::fuzz::verifierBmp(petit, uneLigneDeTrop), "");
    EXPECT_NE(dov::fuzz::verifierBmp(petit, changeant), "");
    EXPECT_NE(dov::fuzz::verifierBmp(petit, rougeEtBleuInversesEn24Bits), "");
}

}  // namespace
