#pragma once
// What every test shares: a fresh temporary working directory, byte helpers.
#include <filesystem>
#include <string>
#include <ostream>
#include <string_view>

#include "questionnaire/texte.h"

namespace dov {
// gtest shows a Texte as its characters.
inline void PrintTo(const Texte& t, std::ostream* os) { *os << '"' << t.enUtf8() << '"'; }
}  // namespace dov

namespace dov::essais {

// Makes a new empty directory and makes it the working directory; the old
// one comes back and the directory is removed when this goes.
class DossierTemporaire {
public:
    DossierTemporaire();
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
    const std::filesystem::path& chemin() const { return chemin_; }

private:
    std::filesystem::path ancien_;
    std::filesystem::path chemin_;
};

// Whole file as bytes ("" when missing); writes bytes as they are.
std::string lireOctets(const std::filesystem::path& p);
void ecrireOctets(const std::filesystem::path& p, std::string_view octets);
// What a command of the shell writes on its standard output (its errors
// thrown away); "" when it cannot be run.
std::string sortieDe(const std::string& commande);
// "41 0D 0A" for messages.
std::string enHexa(std::string_view octets);
// A fixture of tests/data.
std::filesystem::path donnee(const std::string& nom);
// A small valid 24-bit BMP file of w x h pixels, for the picture boxes.
std::string bmpUni(int w, int h, unsigned char r, unsigned char g, unsigned char b);

}  // namespace dov::essais
