// Picture boxes: the errors they raise, every bitmap variant, file names
// that differ only by case.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <array>
#include <cstdint>
#include <filesystem>

#include "support/support.h"
#include "images/bmp.h"
#include "vcl/essai.h"
#include "vcl/formes.h"

using dov::Texte;
using dov::essais::DossierTemporaire;
using dov::essais::ecrireOctets;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// A bitmap file built byte by byte. The picture is 5 x 3 pixels; pixel (x, y)
// from the top has palette index (x + 2y) % n, or colour couleur(x, y).
constexpr int kL = 5, kH = 3;

Rgb couleur(int x, int y) {
    return {static_cast<std::uint8_t>(40 * x + 10), static_cast<std::uint8_t>(90 * y + 5),
            static_cast<std::uint8_t>(200 - 30 * x)};
}
const Rgb kPalette[] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                        {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}};
int indice(int x, int y, int n) { return (x + 2 * y) % n; }

struct Octets {
    std::string s;
    void u8(unsigned v) { s += static_cast<char>(v & 0xFF); }
    void u16(unsigned v) { u8(v); u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
};

enum class Entete { Core12, Info40, Os2_64, V5_124 };

struct Variante {
    const char* nom;
    int bits;
    Entete entete = Entete::Info40;
    std::uint32_t compression = 0;  // 1 RLE8, 2 RLE4, 3 bit fields
    bool hautEnBas = false;
    std::array<std::uint32_t, 3> masques{};
};

// The pixel rows as stored in the file, the bottom one first unless top-down.
std::string pixels(const Variante& v, int nPalette) {
    Octets o;
    for (int ligne = 0; ligne < kH; ++ligne) {
        const int y = v.hautEnBas ? ligne : kH - 1 - ligne;
        const std::size_t debut = o.s.size();
        if (v.compression == 1 || v.compression == 2) {
            // RLE: even picture rows as runs, odd ones in absolute mode.
            if (y % 2 == 0) {
                for (int x = 0; x < kL; ++x) {
                    const int i = indice(x, y, nPalette);
                    o.u8(1);
                    o.u8(v.compression == 1 ? i : (i << 4 | i));
                }
            } else {
                o.u8(0);
                o.u8(kL);
                std::string absolu;
                for (int x = 0; x < kL; ++x) {
                    const int i = indice(x, y, nPalette);
                    if (v.compression == 1) absolu += static_cast<char>(i);
                    else if (x % 2 == 0) absolu += static_cast<char>(i << 4);
                    else absolu.back() = static_cast<char>(absolu.back() | i);
                }
                if (absolu.size() % 2) absolu += '\0';
                o.s += absolu;
            }
            o.u8(0);
            o.u8(ligne == kH - 1 ? 1 : 0);  // end of line, end of picture
            continue;
        }
        unsigned acc = 0;
        int nbits = 0;
        for (int x = 0; x < kL; ++x) {
            const Rgb c = couleur(x, y);
            switch (v.bits) {
            case 1: case 4: case 8:
                acc = acc << v.bits | static_cast<unsigned>(indice(x, y, nPalette));
                nbits += v.bits;
                if (nbits == 8) { o.u8(acc); acc = 0; nbits = 0; }
                break;
            case 16:
                if (v.compression == 3) o.u16(static_cast<unsigned>((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | (c[2] >> 3)));
                else o.u16(static_cast<unsigned>((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3)));
                break;
            case 24: o.u8(c[2]); o.u8(c[1]); o.u8(c[0]); break;
            case 32:
                if (v.compression == 3) { o.u8(0x77); o.u8(c[2]); o.u8(c[1]); o.u8(c[0]); }  // R G B X from the top byte
                else { o.u8(c[2]); o.u8(c[1]); o.u8(c[0]); o.u8(0); }
                break;
            }
        }
        if (nbits) o.u8(acc << (8 - nbits));
        while ((o.s.size() - debut) % 4) o.u8(0);
    }
    return o.s;
}

std::string fichierBmp(const Variante& v) {
    const int nPalette = v.bits == 1 ? 2 : v.bits <= 8 ? 8 : 0;
    const std::string donnees = pixels(v, nPalette);
    Octets e;
    switch (v.entete) {
    case Entete::Core12:
        e.u32(12); e.u16(kL); e.u16(kH); e.u16(1); e.u16(static_cast<unsigned>(v.bits));
        break;
    default: {
        const std::uint32_t taille = v.entete == Entete::Info40 ? 40 : v.entete == Entete::Os2_64 ? 64 : 124;
        e.u32(taille); e.u32(kL); e.u32(static_cast<std::uint32_t>(v.hautEnBas ? -kH : kH));
        e.u16(1); e.u16(static_cast<unsigned>(v.bits));
        e.u32(v.compression); e.u32(static_cast<std::uint32_t>(donnees.size()));
        e.u32(2835); e.u32(2835); e.u32(static_cast<std::uint32_t>(nPalette)); e.u32(0);
        if (v.compression == 3) for (auto m : v.masques) e.u32(m);  // after the header, or in it
        while (e.s.size() < taille) e.u8(0);
    }
    }
    for (int i = 0; i < nPalette; ++i) {
        e.u8(kPalette[i][2]); e.u8(kPalette[i][1]); e.u8(kPalette[i][0]);
        if (v.entete != Entete::Core12) e.u8(0);
    }
    Octets f;
    f.s = "BM";
    f.u32(static_cast<std::uint32_t>(14 + e.s.size() + donnees.size()));
    f.u32(0);
    f.u32(static_cast<std::uint32_t>(14 + e.s.size()));
    return f.s + e.s + donnees;
}

// What the file should show at (x, y) from the top, as 0xFFRRGGBB.
std::uint32_t attendu(const Variante& v, int x, int y) {
    Rgb c;
    if (v.bits <= 8) {
        c = kPalette[indice(x, y, v.bits == 1 ? 2 : 8)];
    } else {
        c = couleur(x, y);
        auto etendre = [](unsigned val, int nb) { return (val * 255 + ((1u << nb) - 1) / 2) / ((1u << nb) - 1); };
        if (v.bits == 16 && v.compression == 3)
            c = {static_cast<std::uint8_t>(etendre(c[0] >> 3, 5)), static_cast<std::uint8_t>(etendre(c[1] >> 2, 6)),
                 static_cast<std::uint8_t>(etendre(c[2] >> 3, 5))};
        else if (v.bits == 16)
            c = {static_cast<std::uint8_t>(etendre(c[0] >> 3, 5)), static_cast<std::uint8_t>(etendre(c[1] >> 3, 5)),
                 static_cast<std::uint8_t>(etendre(c[2] >> 3, 5))};
    }
    return 0xFF000000u | std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
}

const Variante kVariantes[] = {
    {"1 bit", 1},
    {"4 bits", 4},
    {"8 bits", 8},
    {"16 bits 555", 16},
    {"16 bits 565", 16, Entete::Info40, 3, false, {0xF800, 0x07E0, 0x001F}},
    {"24 bits", 24},
    {"32 bits", 32},
    {"32 bits champs", 32, Entete::Info40, 3, false, {0xFF000000, 0x00FF0000, 0x0000FF00}},
    {"RLE8", 8, Entete::Info40, 1},
    {"RLE4", 4, Entete::Info40, 2},
    {"OS/2 1.x 8 bits", 8, Entete::Core12},
    {"OS/2 1.x 24 bits", 24, Entete::Core12},
    {"OS/2 2.x 4 bits", 4, Entete::Os2_64},
    {"OS/2 2.x RLE8", 8, Entete::Os2_64, 1},
    {"haut en bas 24 bits", 24, Entete::Info40, 0, true},
    {"haut en bas 8 bits", 8, Entete::Info40, 0, true},
    {"V5 24 bits", 24, Entete::V5_124},
};

class Images : public ::testing::Test {
protected:
    void SetUp() override { vcl::essai::reinitialiser(); }
    DossierTemporaire dossier;
    vcl::TForm forme{nullptr};
    vcl::TImage image{&forme};
    QImage affichee() const { return static_cast<QLabel*>(image.widget())->pixmap().toImage(); }
};

template <class E>
Texte messageDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message;
    }
    return "(rien)";
}

}  // namespace

TEST_F(Images, ChaqueVarianteDeBitmapSeCharge) {
    image.setAutoSize(true);
    for (const Variante& v : kVariantes) {
        SCOPED_TRACE(v.nom);
        ecrireOctets("essai.bmp", fichierBmp(v));
        ASSERT_NO_THROW(image.LoadFromFile("essai.bmp"));
        EXPECT_EQ(image.largeurImage(), kL);
        EXPECT_EQ(image.hauteurImage(), kH);
        EXPECT_EQ(image.Width(), kL);
        EXPECT_EQ(image.Height(), kH);
        const QImage q = affichee();
        for (auto [x, y] : {std::pair{0, 0}, {kL - 1, 0}, {1, 1}, {kL - 1, kH - 1}, {2, kH - 1}})
            EXPECT_EQ(q.pixel(x, y), attendu(v, x, y)) << x << "," << y;
    }
}

TEST_F(Images, LeDecodeurRefuseLesFichiersMentisOuTronques) {
    const std::string bon = fichierBmp({"24 bits", 24});
    dov::bmp::Image lue;
    ASSERT_TRUE(dov::bmp::decoder(bon, lue));
    // Every cut inside the headers or the rows (the last padding aside) fails.
    for (std::size_t n = 0; n + 3 < bon.size(); ++n) EXPECT_FALSE(dov::bmp::decoder(bon.substr(0, n), lue)) << n;
    auto avec32 = [&](std::size_t pos, std::uint32_t v) {
        std::string s = bon;
        for (int i = 0; i < 4; ++i) s[pos + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
        return s;
    };
    EXPECT_FALSE(dov::bmp::decoder(avec32(18, 30000), lue)) << "width beyond the data";
    EXPECT_FALSE(dov::bmp::decoder(avec32(18, 0x7FFFFFFF), lue));
    EXPECT_FALSE(dov::bmp::decoder(avec32(18, 0xFFFFFFFB), lue)) << "negative width";
    EXPECT_FALSE(dov::bmp::decoder(avec32(22, 0x80000000), lue));
    EXPECT_FALSE(dov::bmp::decoder(avec32(14, 0), lue)) << "header size";
    EXPECT_FALSE(dov::bmp::decoder(avec32(14, 0xFFFFFFF0), lue));
    // A compressed picture may not claim more than the cap, whatever its data.
    std::string rle = fichierBmp({"RLE8", 8, Entete::Info40, 1});
    for (int i = 0; i < 4; ++i) rle[18 + static_cast<std::size_t>(i)] = static_cast<char>(20000 >> (8 * i));
    for (int i = 0; i < 4; ++i) rle[22 + static_cast<std::size_t>(i)] = static_cast<char>(20000 >> (8 * i));
    EXPECT_FALSE(dov::bmp::decoder(rle, lue));
    EXPECT_FALSE(dov::bmp::decoder("BM", lue));
}

TEST_F(Images, MessagesDErreurExacts) {
    struct Cas {
        Texte nom;
        Texte message;
    };
    ecrireOctets("faux.bmp", "bonjour, je ne suis pas une image");
    ecrireOctets("notes.txt", dov::essais::bmpUni(2, 2, 1, 2, 3));
    std::filesystem::create_directory("dossier.bmp");
    const Cas extensions[] = {
        {"notes.txt", "Extension de fichier graphique inconnue (.txt)"},
        {"NOTES.TXT", "Extension de fichier graphique inconnue (.TXT)"},
        {"image", "Extension de fichier graphique inconnue (.)"},
        {"image.", "Extension de fichier graphique inconnue (.)"},
        {"un.dossier/image", "Extension de fichier graphique inconnue (.)"},
    };
    for (const Cas& c : extensions)
        EXPECT_EQ(messageDe<vcl::EInvalidGraphic>([&] { image.LoadFromFile(c.nom); }), c.message) << c.nom.octets();
    const Cas ouvertures[] = {
        {"absent.bmp", "Impossible d'ouvrir le fichier absent.bmp"},
        {"rep/absent.BMP", "Impossible d'ouvrir le fichier rep/absent.BMP"},
        {"dossier.bmp", "Impossible d'ouvrir le fichier dossier.bmp"},
    };
    for (const Cas& c : ouvertures)
        EXPECT_EQ(messageDe<vcl::EFOpenError>([&] { image.LoadFromFile(c.nom); }), c.message) << c.nom.octets();
    EXPECT_EQ(messageDe<vcl::EInvalidGraphic>([&] { image.LoadFromFile("faux.bmp"); }), "Image bitmap non valide");
    ecrireOctets("faux.png", "pas une image non plus");
    EXPECT_EQ(messageDe<vcl::EInvalidGraphic>([&] { image.LoadFromFile("faux.png"); }), "Image bitmap non valide");
}

TEST_F(Images, UneErreurDansUnGestionnaireVaDansLaBoite) {
    image.dessinerUni(350, 200, vcl::clSilver);
    vcl::executer([&] { image.LoadFromFile("V.bmp"); });
    ASSERT_EQ(vcl::essai::boites().size(), 1u);
    EXPECT_EQ(vcl::essai::boites()[0].message, "Impossible d'ouvrir le fichier V.bmp");
    EXPECT_EQ(vcl::essai::boites()[0].genre, vcl::essai::Boite::Genre::Erreur);
    EXPECT_EQ(image.largeurImage(), 350) << "the picture shown stays";
}

TEST_F(Images, NomTrouveSansTenirCompteDeLaCasse) {
    ecrireOctets("V.BMP", dov::essais::bmpUni(4, 3, 10, 20, 30));
    std::filesystem::create_directory("sous");
    ecrireOctets("sous/Pompe.Bmp", dov::essais::bmpUni(2, 2, 1, 2, 3));
    EXPECT_EQ(vcl::trouverFichier("V.bmp"), "V.BMP");
    EXPECT_EQ(vcl::trouverFichier("V.BMP"), "V.BMP");
    EXPECT_EQ(vcl::trouverFichier("sous/POMPE.bmp"), "sous/Pompe.Bmp");
    EXPECT_EQ(vcl::trouverFichier((dossier.chemin() / "sous/pompe.bmp").string()),
              (dossier.chemin() / "sous/Pompe.Bmp").string());
    image.LoadFromFile("V.bmp");
    EXPECT_EQ(image.largeurImage(), 4);
    EXPECT_EQ(affichee().pixel(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(image.fichier(), "V.bmp");
    // Two candidates: none is chosen.
    ecrireOctets("v.bmp", dov::essais::bmpUni(1, 1, 0, 0, 0));
    ecrireOctets("W.BMP", dov::essais::bmpUni(1, 1, 0, 0, 0));
    ecrireOctets("w.Bmp", dov::essais::bmpUni(1, 1, 0, 0, 0));
    EXPECT_EQ(vcl::trouverFichier("w.bmp"), "w.bmp");
    EXPECT_EQ(messageDe<vcl::EFOpenError>([&] { image.LoadFromFile("w.bmp"); }), "Impossible d'ouvrir le fichier w.bmp");
    EXPECT_EQ(vcl::trouverFichier("V.bmp"), "V.bmp") << "an exact match may not exist: V.BMP and v.bmp";
}

TEST_F(Images, ImageUnieEtIconeDuProgramme) {
    image.SetBounds(17, 128, 350, 200);
    image.setAutoSize(true);
    image.dessinerUni(350, 200, vcl::clSilver);
    EXPECT_EQ(affichee().pixel(349, 199), 0xFFC0C0C0u);
    EXPECT_EQ(image.Width(), 350);
    EXPECT_EQ(image.fichier(), "");
    image.dessinerIconeProgramme(32);
    EXPECT_EQ(image.largeurImage(), 32);
    EXPECT_EQ(image.Width(), 32);
    const QImage icone = affichee();
    EXPECT_GT(qAlpha(icone.pixel(16, 16)), 0);
    EXPECT_NE(icone.pixel(16, 2), icone.pixel(16, 16)) << "a drawn picture, not a plain square";
}

TEST_F(Images, UnClicSurLImageLanceOnClick) {
    int n = 0;
    image.OnClick = [&](vcl::TObject*) { ++n; };
    image.Click();
    EXPECT_EQ(n, 1);
}
