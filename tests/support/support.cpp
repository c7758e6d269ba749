/*
 * Gives tests a scratch working directory and small helpers that read, write, print and build raw
 * bytes. DossierTemporaire changes the working directory of the whole process, so nested objects
 * must go in the reverse order of their creation for each old directory to come back. File helpers
 * open in binary mode, so that line breaks pass through unchanged.
 */
#include "support/support.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace dov::essais {

namespace fs = std::filesystem;

DossierTemporaire::DossierTemporaire() : ancien_(fs::current_path()) {
    static std::atomic<unsigned> compteur{0};
    std::random_device alea;
    // create_directory returns false when the name is already taken, and the loop then draws
    // another; a real failure throws instead of looping.
    for (;;) {
        chemin_ = fs::temp_directory_path() /
                  ("dov-essai-" + std::to_string(alea()) + "-" + std::to_string(compteur++));
        if (fs::create_directory(chemin_)) break;
    }
    fs::current_path(chemin_);
}

DossierTemporaire::~DossierTemporaire() {
    std::error_code ec;
    // Step out first, since Windows refuses to remove a current directory. The error_code forms
    // keep this destructor from throwing.
    fs::current_path(ancien_, ec);
    // A test may have made files read-only; give the rights back first.
    for (auto it = fs::recursive_directory_iterator(chemin_, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(chemin_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(chemin_, ec);
}

std::string lireOctets(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void ecrireOctets(const fs::path& p, std::string_view octets) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

std::string sortieDe(const std::string& commande) {
    std::string s;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen((commande + " 2>/dev/null").c_str(), "r"), pclose);
    if (!p) return s;
    char t[4096];
    for (std::size_t n; (n = std::fread(t, 1, sizeof t, p.get())) > 0;) s.append(t, n);
    return s;
}

std::string enHexa(std::string_view octets) {
    std::string r;
    char b[4];
    // unsigned char matters: a signed 0xE9 would widen to FFFFFFE9 instead of E9.
    for (unsigned char c : octets) {
        std::snprintf(b, sizeof b, "%02X", c);
        if (!r.empty()) r += ' ';
        r += b;
    }
    return r;
}

fs::path donnee(const std::string& nom) { return fs::path(DOV_TEST_DATA) / nom; }

std::string bmpUni(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    // BMP rows are padded to a multiple of four bytes: w = 3 gives 9 bytes of colour and a row of
    // 12.
    const int ligne = (w * 3 + 3) / 4 * 4;
    const std::uint32_t taillePixels = static_cast<std::uint32_t>(ligne * h);
    std::string s;
    auto u16 = [&](std::uint32_t v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    s += "BM";
    // Pixels start after the two headers, 14 + 40 = 54 bytes.
    u32(54 + taillePixels); u32(0); u32(54);
    u32(40); u32(static_cast<std::uint32_t>(w)); u32(static_cast<std::uint32_t>(h)); u16(1); u16(24);
    u32(0); u32(taillePixels); u32(2835); u32(2835); u32(0); u32(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) { s += char(b); s += char(g); s += char(r); }
        for (int k = w * 3; k < ligne; ++k) s += '\0';
    }
    return s;
}

}  // namespace dov::essais
