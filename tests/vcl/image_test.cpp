// Picture boxes: the errors they raise, every bitmap variant, file names
// that differ only by case.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <cstdint>
#include <filesystem>

#include "../../fuzz/bitmaps.h"
#include "support/support.h"
#include "images/bmp.h"
#include "vcl/essai.h"
#include "vcl/formes.h"

using dov::Texte;
using dov::operator""_t;
using dov::essais::DossierTemporaire;
using dov::essais::ecrireOctets;

namespace {

namespace bitmaps = dov::fuzz::bitmaps;
using bitmaps::Entete;

// The bitmap files of the tests show a picture of 5 x 3 pixels.
constexpr int kL = 5, kH = 3;
// One drawing feeds both the files written and the colours expected, so a pixel's expected value
// never comes from the decoder under test.
const bitmaps::Dessin kMotif = bitmaps::motif(kL, kH);
std::string fichierBmp(const bitmaps::Variante& v) { return bitmaps::fichier(v, kMotif); }
std::uint32_t attendu(const bitmaps::Variante& v, int x, int y) { return bitmaps::attendu(v, kMotif, x, y); }

// The form comes before the picture box because the box is built on it, and members are destroyed
// in reverse order, box first. The tests write files under relative names and find them again
// under dossier.chemin(), so the temporary folder is the working directory as long as the fixture
// lives.
class Images : public ::testing::Test {
protected:
    void SetUp() override { vcl::essai::reinitialiser(); }
    DossierTemporaire dossier;
    vcl::TForm forme{nullptr};
    vcl::TImage image{&forme};
    // The cast is unchecked: it holds as long as the box's widget is a QLabel. The image is the
    // pixmap the label holds, not a grab of the screen.
    QImage affichee() const { return static_cast<QLabel*>(image.widget())->pixmap().toImage(); }
};

// One comparison checks both the type and the text of an error. Only E is caught, so an exception
// of an unrelated type leaves the function and fails the test, and a call that throws nothing
// gives "(rien)", which matches no expected message.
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
    // With automatic size on, the box takes the size of the picture it loads, which the Width and
    // Height checks below count on.
    image.setAutoSize(true);
    for (const bitmaps::Variante& v : bitmaps::kVariantes) {
        SCOPED_TRACE(v.nom);
        ecrireOctets("essai.bmp", fichierBmp(v));
        ASSERT_NO_THROW(image.LoadFromFile("essai.bmp"));
        EXPECT_EQ(image.largeurImage(), kL);
        EXPECT_EQ(image.hauteurImage(), kH);
        EXPECT_EQ(image.Width(), kL);
        EXPECT_EQ(image.Height(), kH);
        const QImage q = affichee();
        // The five points touch all three rows and both ends of the top one. Rows read in the
        // wrong order, or a wrong row padding, would move colours away from them.
        for (auto [x, y] : {std::pair{0, 0}, {kL - 1, 0}, {1, 1}, {kL - 1, kH - 1}, {2, kH - 1}})
            EXPECT_EQ(q.pixel(x, y), attendu(v, x, y)) << x << "," << y;
        // The box decodes into its own image: every pixel is the decoder's,
        // those that an RLE stream passes over included.
        dov::bmp::Image lue;
        ASSERT_TRUE(dov::bmp::decoder(fichierBmp(v), lue));
        // Differences are counted over the 15 pixels, so a bad variant gives one failure rather
        // than a long list.
        int differents = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kL; ++x) differents += q.pixel(x, y) != lue.pixel(x, y);
        EXPECT_EQ(differents, 0);
    }
}

// Each case damages one thing in a file known to decode, so a refusal can only come from that
// damage.
TEST_F(Images, LeDecodeurRefuseLesFichiersMentisOuTronques) {
    // A row holds 5 x 3 = 15 bytes and is padded to 16. The very last byte carries no colour,
    // which is why the cuts below stop four bytes short of the full length.
    const std::string bon = fichierBmp({"24 bits", 24});
    dov::bmp::Image lue;
    ASSERT_TRUE(dov::bmp::decoder(bon, lue));
    // Every cut inside the headers or the rows (the last padding aside) fails.
    for (std::size_t n = 0; n + 3 < bon.size(); ++n) EXPECT_FALSE(dov::bmp::decoder(bon.substr(0, n), lue)) << n;
    // Works on a copy of the good file and overwrites four bytes at pos, lowest byte first as the
    // format stores them: 30000 is 0x7530 and becomes 30 75 00 00.
    auto avec32 = [&](std::size_t pos, std::uint32_t v) {
        std::string s = bon;
        for (int i = 0; i < 4; ++i) s[pos + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
        return s;
    };
    EXPECT_FALSE(dov::bmp::decoder(avec32(18, 30000), lue)) << "width beyond the data";
    // Three bytes per pixel at this width no longer fit in 32 bits, so a row size computed in 32
    // bits would wrap to a small value and seem to fit the data.
    EXPECT_FALSE(dov::bmp::decoder(avec32(18, 0x7FFFFFFF), lue));
    EXPECT_FALSE(dov::bmp::decoder(avec32(18, 0xFFFFFFFB), lue)) << "negative width";
    // The lowest 32-bit signed value. A negative height is legal and means rows from top to
    // bottom, but this one has no positive counterpart in 32 bits, so it cannot simply be negated.
    EXPECT_FALSE(dov::bmp::decoder(avec32(22, 0x80000000), lue));
    EXPECT_FALSE(dov::bmp::decoder(avec32(14, 0), lue)) << "header size";
    // Far past the end of the file, and -16 if taken as signed.
    EXPECT_FALSE(dov::bmp::decoder(avec32(14, 0xFFFFFFF0), lue));
    // A compressed picture may not claim more than the cap, whatever its data.
    std::string rle = fichierBmp({"RLE8", 8, Entete::Info40, 1});
    // Plain rows of this size would be refused for lack of data, but the length of an RLE stream
    // says nothing about the size of the picture. 20000 x 20000 makes 400 million pixels to
    // allocate.
    for (int i = 0; i < 4; ++i) rle[18 + static_cast<std::size_t>(i)] = static_cast<char>(20000 >> (8 * i));
    for (int i = 0; i < 4; ++i) rle[22 + static_cast<std::size_t>(i)] = static_cast<char>(20000 >> (8 * i));
    EXPECT_FALSE(dov::bmp::decoder(rle, lue));
    EXPECT_FALSE(dov::bmp::decoder("BM", lue));
}

// The extension is judged before the file is touched: notes.txt holds a valid bitmap and is still
// refused for its name, and "image" does not exist yet gets the extension message, not the opening
// one.
TEST_F(Images, MessagesDErreurExacts) {
    struct Cas {
        Texte nom;
        Texte message;
    };
    ecrireOctets("faux.bmp", "bonjour, je ne suis pas une image");
    ecrireOctets("notes.txt", dov::essais::bmpUni(2, 2, 1, 2, 3));
    std::filesystem::create_directory("dossier.bmp");
    // The message repeats the extension in the case it was given. A dot in a folder's name does
    // not count, so "un.dossier/image" has no extension.
    const Cas extensions[] = {
        {"notes.txt", "Extension de fichier graphique inconnue (.txt)"},
        {"NOTES.TXT", "Extension de fichier graphique inconnue (.TXT)"},
        {"image", "Extension de fichier graphique inconnue (.)"},
        {"image.", "Extension de fichier graphique inconnue (.)"},
        {"un.dossier/image", "Extension de fichier graphique inconnue (.)"},
    };
    for (const Cas& c : extensions)
        EXPECT_EQ(messageDe<vcl::EInvalidGraphic>([&] { image.LoadFromFile(c.nom); }), c.message) << c.nom.octets();
    // These names have an accepted extension, in either case, so the failure comes from the
    // opening and has its own exception type. A folder counts as a file that cannot be opened.
    const Cas ouvertures[] = {
        {"absent.bmp", "Impossible d'ouvrir le fichier absent.bmp"},
        {"rep/absent.BMP", "Impossible d'ouvrir le fichier rep/absent.BMP"},
        {"dossier.bmp", "Impossible d'ouvrir le fichier dossier.bmp"},
    };
    for (const Cas& c : ouvertures)
        EXPECT_EQ(messageDe<vcl::EFOpenError>([&] { image.LoadFromFile(c.nom); }), c.message) << c.nom.octets();
    EXPECT_EQ(messageDe<vcl::EInvalidGraphic>([&] { image.LoadFromFile("faux.bmp"); }),
              "Image bitmap non valide (faux.bmp)");
    ecrireOctets("faux.png", "pas une image non plus");
    EXPECT_EQ(messageDe<vcl::EInvalidGraphic>([&] { image.LoadFromFile("faux.png"); }),
              "Image bitmap non valide (faux.png)");
}

// A lying or oversized bitmap in a question: the error box names the file,
// the picture shown stays, the program goes on.
TEST_F(Images, UnBitmapMenteurOuTropGrandEstRefuseEnFrancais) {
    // The third picture has 8192 x 4097 = 33562624 pixels. The fourth has only 32768, fewer than
    // the 70000 of a 350 x 200 picture, so a limit on the pixel count alone would let it through.
    const std::pair<const char*, std::string> cas[] = {
        {"entete.bmp", bitmaps::enteteMenteur()},
        {"tronque.bmp", bitmaps::rleTronque()},
        {"haute.bmp", bitmaps::noir1Bit(8192, 4097)},
        {"large.bmp", bitmaps::noir1Bit(32768, 1)},
    };
    image.dessinerUni(350, 200, vcl::clSilver);
    for (const auto& [nom, octets] : cas) {
        SCOPED_TRACE(nom);
        // The recorded boxes are cleared at each turn, so that the count of one below concerns
        // this file alone.
        vcl::essai::reinitialiser();
        ecrireOctets(nom, octets);
        // Called directly, the load would throw into the test. Run through executer, as an event
        // handler is, the exception ends in an error box.
        vcl::executer([&] { image.LoadFromFile(nom); });
        ASSERT_EQ(vcl::essai::boites().size(), 1u);
        EXPECT_EQ(vcl::essai::boites()[0].message, "Image bitmap non valide ("_t + Texte(nom) + ")");
        EXPECT_EQ(vcl::essai::boites()[0].genre, vcl::essai::Boite::Genre::Erreur);
        EXPECT_EQ(image.largeurImage(), 350);
    }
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
#ifdef _WIN32
    GTEST_SKIP() << "Windows ne distingue pas les majuscules dans les noms de fichiers : le nom tel que la question "
                    "le donne ouvre le fichier lui-même, et V.BMP et v.bmp ne peuvent pas exister ensemble";
#endif
    ecrireOctets("V.BMP", dov::essais::bmpUni(4, 3, 10, 20, 30));
    std::filesystem::create_directory("sous");
    ecrireOctets("sous/Pompe.Bmp", dov::essais::bmpUni(2, 2, 1, 2, 3));
    EXPECT_EQ(vcl::trouverFichier("V.bmp"), "V.BMP");
    EXPECT_EQ(vcl::trouverFichier("V.BMP"), "V.BMP");
    // The folder part is kept, and the answer carries the name as it stands on the disk.
    EXPECT_EQ(vcl::trouverFichier("sous/POMPE.bmp"), "sous/Pompe.Bmp");
    EXPECT_EQ(vcl::trouverFichier((dossier.chemin() / "sous/pompe.bmp").string()),
              (dossier.chemin() / "sous/Pompe.Bmp").string());
    image.LoadFromFile("V.bmp");
    EXPECT_EQ(image.largeurImage(), 4);
    // The colour 10, 20, 30 in hexadecimal, opaque. The box still reports the name it was asked
    // for, not the V.BMP it found.
    EXPECT_EQ(affichee().pixel(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(image.fichier(), "V.bmp");
    // Two candidates: none is chosen.
    ecrireOctets("v.bmp", dov::essais::bmpUni(1, 1, 0, 0, 0));
    ecrireOctets("W.BMP", dov::essais::bmpUni(1, 1, 0, 0, 0));
    ecrireOctets("w.Bmp", dov::essais::bmpUni(1, 1, 0, 0, 0));
    // Two files match when case is ignored, so the name comes back unchanged, and opening it then
    // fails under the name the caller gave.
    EXPECT_EQ(vcl::trouverFichier("w.bmp"), "w.bmp");
    EXPECT_EQ(messageDe<vcl::EFOpenError>([&] { image.LoadFromFile("w.bmp"); }), "Impossible d'ouvrir le fichier w.bmp");
    // This same call found V.BMP above; the v.bmp written since makes it ambiguous.
    EXPECT_EQ(vcl::trouverFichier("V.bmp"), "V.bmp") << "an exact match may not exist: V.BMP and v.bmp";
}

TEST_F(Images, ImageUnieEtIconeDuProgramme) {
    image.SetBounds(17, 128, 350, 200);
    image.setAutoSize(true);
    image.dessinerUni(350, 200, vcl::clSilver);
    EXPECT_EQ(affichee().pixel(349, 199), 0xFFC0C0C0u);
    EXPECT_EQ(image.Width(), 350);
    EXPECT_EQ(image.fichier(), "");
    // Automatic size is still on, so the box shrinks from 350 to 32 with the new picture.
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
