// The file-system layer's own pieces that the rest relies on for
// correctness: the content hash (the same on every system, since one
// station checks the journal another wrote, whatever the pieces its bytes
// came in), and the read into a buffer kept from one read to the next.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "questionnaire/systeme.h"
#include "support/support.h"

namespace dov::essais {
namespace {

// The hash as its definition says it, word by word, without the vector
// instructions the library uses where the processor has them.
std::uint64_t empreinteDeReference(const std::string& o) {
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xBF58476D1CE4E5B9ull, k3 = 0x94D049BB133111EBull;
    const std::uint64_t cles[8] = {0xBE4BA423396CFEB8ull, 0x1CAD21F72C81017Cull, 0xDB979083E96DD4DEull,
                                   0x1F67B3B7A4A44072ull, 0x78E5C0CC4EE679CBull, 0x2172FFCC7DD05A82ull,
                                   0x8E2443F7744608B8ull, 0x4C263A81E69035E0ull};
    auto tourner = [](std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); };
    auto mot = [&](std::size_t i) {
        std::uint64_t w = 0;
        for (int b = 7; b >= 0; --b) w = (w << 8) | static_cast<unsigned char>(o[i + static_cast<std::size_t>(b)]);
        return w;
    };
    std::uint64_t somme[8], cle[8];
    for (int i = 0; i < 8; ++i) {
        somme[i] = k1 * static_cast<std::uint64_t>(i + 1);
        cle[i] = cles[i];
    }
    std::size_t p = 0;
    for (; o.size() - p >= 64; p += 64)
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t k = mot(p + 8 * static_cast<std::size_t>(i)) ^ cle[i];
            somme[i] += (k & 0xFFFFFFFFull) * (k >> 32) + mot(p + 8 * static_cast<std::size_t>(i ^ 1));
            cle[i] += k1;
        }
    std::uint64_t h = o.size() * k3;
    for (int i = 0; i < 8; ++i) h = tourner(h ^ (somme[i] * k2), 29) * k1;
    for (; o.size() - p >= 8; p += 8) h = tourner(h ^ (mot(p) * k2), 27) * k1 + k3;
    std::uint64_t w = 0;
    for (std::size_t b = o.size(); b > p; --b) w = (w << 8) | static_cast<unsigned char>(o[b - 1]);
    h ^= (w ^ (std::uint64_t{o.size() - p} << 56)) * k2;
    h ^= h >> 31;
    h *= k3;
    h ^= h >> 29;
    return h;
}

TEST(Empreinte, IsItsDefinitionWhateverTheLengthAndThePieces) {
    std::mt19937 alea(7);
    for (std::size_t n : {0, 1, 7, 8, 63, 64, 65, 127, 128, 200, 1000, 4096 + 13}) {
        std::string o(n, '\0');
        for (char& c : o) c = static_cast<char>(alea());
        const std::uint64_t attendu = empreinteDeReference(o);
        EXPECT_EQ(systeme::empreinte(o), attendu) << n;
        systeme::Empreinte e;
        for (std::size_t p = 0; p < n;) {
            const std::size_t k = std::min<std::size_t>(n - p, alea() % 70);
            e.ajouter(std::string_view(o).substr(p, k));
            p += k;
        }
        EXPECT_EQ(e.valeur(), attendu) << n << " en morceaux";
        EXPECT_EQ(e.taille(), n);
    }
}

// Where a band of the file moves, and where one bit changes, the hash
// changes.
TEST(Empreinte, TellsMovedBandsAndChangedBitsApart) {
    std::mt19937 alea(11);
    std::string o(64 * 8, '\0');
    for (char& c : o) c = static_cast<char>(alea());
    const std::uint64_t h = systeme::empreinte(o);
    std::string echange = o.substr(64, 64) + o.substr(0, 64) + o.substr(128);
    EXPECT_NE(systeme::empreinte(echange), h);
    for (std::size_t bit = 0; bit < o.size() * 8; bit += 37) {
        std::string f = o;
        f[bit / 8] = static_cast<char>(f[bit / 8] ^ (1 << (bit % 8)));
        EXPECT_NE(systeme::empreinte(f), h) << bit;
    }
    EXPECT_NE(systeme::empreinte(o + '\0'), h);
}

// The read: the bytes on a 64-byte boundary of a buffer that, once large
// enough, is the same memory the next time; beyond the cap, the file is
// refused and the buffer given back.
TEST(Lecture, LandsAlignedInTheBufferGivenAndStopsAtTheCap) {
    DossierTemporaire d;
    ecrireOctets("f", std::string(1000, 'a') + "\r\n\x1A");
    std::string tampon;
    std::string_view lus;
    ASSERT_EQ(systeme::lire("f", 1003, tampon, lus), systeme::Lecture::Bonne);
    EXPECT_EQ(lus, std::string(1000, 'a') + "\r\n\x1A");
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lus.data()) % 64, 0u);
    const char* const memoire = tampon.data();
    ecrireOctets("g", "court");
    ASSERT_EQ(systeme::lire("g", 1003, tampon, lus), systeme::Lecture::Bonne);
    EXPECT_EQ(lus, "court");
    EXPECT_EQ(tampon.data(), memoire);
    EXPECT_EQ(systeme::lire("f", 1002, tampon, lus), systeme::Lecture::TropGrand);
    EXPECT_TRUE(lus.empty());
    EXPECT_EQ(tampon.capacity() < 1000, true) << "the buffer of a refused file is given back";
    EXPECT_EQ(systeme::lire("absent", 1003, tampon, lus), systeme::Lecture::Absent);
    std::filesystem::create_directory("dossier");
    EXPECT_EQ(systeme::lire("dossier", 1003, tampon, lus), systeme::Lecture::Dossier);
}

// Flushed together, each file is still one step of the seam, in order: a
// failing step names its file and stops there, a cut one lets the rest pass
// as after a death; and with real flushes every file is whole on the disk.
TEST(SynchroniserEnsemble, TakesOneStepPerFileInOrder) {
    DossierTemporaire d;
    struct Cas {
        long echouer, couper;
        int attendu;
        long pas;
    };
    for (const Cas c : {Cas{-1, -1, -1, 3}, Cas{0, -1, 0, 1}, Cas{2, -1, 2, 3}, Cas{-1, 1, -1, 2}}) {
        std::vector<std::unique_ptr<systeme::Ecriture>> fichiers;
        std::vector<systeme::Ecriture*> ensemble;
        for (int i = 0; i < 3; ++i) {
            fichiers.push_back(std::make_unique<systeme::Ecriture>());
            const std::string nom = "f" + std::to_string(i) + "-" + std::to_string(c.echouer) + std::to_string(c.couper);
            ASSERT_TRUE(fichiers.back()->creer(nom));
            ASSERT_TRUE(fichiers.back()->ecrire(std::string(100000 * (i + 1), static_cast<char>('a' + i))));
            ensemble.push_back(fichiers.back().get());
        }
        systeme::essai::reprendre();
        systeme::essai::echouerApres(c.echouer);
        systeme::essai::couperApres(c.couper);
        EXPECT_EQ(systeme::synchroniserEnsemble(ensemble), c.attendu) << c.echouer << " " << c.couper;
        EXPECT_EQ(systeme::essai::pas(), c.pas) << c.echouer << " " << c.couper;
        systeme::essai::reprendre();
        for (auto& f : fichiers) EXPECT_TRUE(f->fermer());
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lireOctets("f" + std::to_string(i) + "--1-1"), std::string(100000 * (i + 1), static_cast<char>('a' + i)));
}

}  // namespace
}  // namespace dov::essais
