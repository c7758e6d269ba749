#pragma once
// The program's one string type: 8-bit Windows-1252 characters with value
// semantics. Everything the program holds (questions, answers, titles, file
// names, captions) is a Texte; the toolkit layer alone converts to what the
// screen shows.
//
// A text may hold characters that Windows-1252 lacks (Ω, π, √, ≤). Its bytes
// then hold a readable stand-in for each (repli(): "Ohm", "pi", "racine de ",
// "<="), which is what the question files keep, and the text carries beside
// them its whole form in UTF-8, which is what is shown, exported and printed.
// A text that fits the code page carries nothing more and costs nothing more.
#include <compare>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace dov {

namespace detail {
// The whole form of a text, owned and copied with it, with the bytes it was
// made for: a change of the bytes alone (through octets()) leaves it out.
class FormeComplete {
public:
    FormeComplete() noexcept = default;
    FormeComplete(std::string utf8, std::string pour)
        : p_(std::make_unique<Forme>(Forme{std::move(utf8), std::move(pour)})) {}
    FormeComplete(const FormeComplete& f) : p_(f.p_ ? std::make_unique<Forme>(*f.p_) : nullptr) {}
    FormeComplete(FormeComplete&&) noexcept = default;
    FormeComplete& operator=(const FormeComplete& f) {
        if (this != &f) p_ = f.p_ ? std::make_unique<Forme>(*f.p_) : nullptr;
        return *this;
    }
    FormeComplete& operator=(FormeComplete&&) noexcept = default;
    // The UTF-8 form, when it was made for exactly these bytes.
    const std::string* pour(const std::string& octets) const {
        return p_ && p_->pour == octets ? &p_->utf8 : nullptr;
    }
    void reset() noexcept { p_.reset(); }

private:
    struct Forme {
        std::string utf8, pour;
    };
    std::unique_ptr<Forme> p_;
};
}  // namespace detail

class Texte {
public:
    Texte() = default;
    // Bytes taken as they are (already Windows-1252).
    Texte(const char* octets) : octets_(octets ? octets : "") {}
    Texte(std::string octets) : octets_(std::move(octets)) {}
    Texte(std::string_view octets) : octets_(octets) {}
    Texte(const char* octets, std::size_t n) : octets_(octets, n) {}

    std::size_t size() const { return octets_.size(); }
    std::size_t Length() const { return octets_.size(); }
    bool empty() const { return octets_.empty(); }
    // The characters followed by NUL, for code that wants a C string.
    const char* c_str() const { return octets_.c_str(); }
    const char* data() const { return octets_.data(); }
    // The Windows-1252 bytes (stand-ins included). Changing them through
    // the second form leaves the whole form out: the text is then what its
    // bytes say.
    const std::string& octets() const { return octets_; }
    std::string& octets() { return octets_; }
    unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(octets_[i]); }

    // The text in UTF-8 with every character, when it holds one that
    // Windows-1252 lacks; nullptr when its bytes say it all.
    const std::string* complet() const { return complet_.pour(octets_); }
    bool aUnComplet() const { return complet() != nullptr; }

    Texte& operator+=(const Texte& t);
    Texte& operator+=(char c);
    friend Texte operator+(Texte a, const Texte& b) {
        a += b;
        return a;
    }
    friend bool operator==(const Texte& a, const Texte& b) {
        return a.octets_ == b.octets_ && memeComplet(a.complet(), b.complet());
    }
    friend bool operator==(const Texte& a, const char* b) { return a.octets_ == (b ? b : "") && !a.complet(); }
    friend std::strong_ordering operator<=>(const Texte& a, const Texte& b);

    // From and to UTF-8 (literals, the terminal, imports and exports, the
    // screen): every character is kept, those the code page lacks as the
    // whole form, their stand-ins in the bytes.
    static Texte depuisUtf8(std::string_view utf8);
    std::string enUtf8() const;
    // A text whose whole form is known to give these bytes (repliUtf8(utf8)
    // == octets): what a reader that checked it makes.
    static Texte avecComplet(std::string octets, std::string_view utf8);

private:
    static bool memeComplet(const std::string* a, const std::string* b) {
        return a == b || (a && b && *a == *b);
    }
    std::string octets_;
    detail::FormeComplete complet_;
};

// The Unicode code point that Windows-1252 byte b stands for. The five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// control of the same value, as Windows does, so every byte round-trips.
char32_t versUnicode(unsigned char b);
// The byte for code point c, or '?' when Windows-1252 cannot hold it.
unsigned char depuisUnicode(char32_t c);
// Whether Windows-1252 holds code point c.
bool dansWindows1252(char32_t c);
// What the question files hold for code point c: its byte when the code page
// has it, otherwise its stand-in from the table (Windows-1252 bytes, for
// example "Ohm" for Ω, "racine de " for √), "?" for a character the table
// lacks.
std::string_view repli(char32_t c);
// One entry of the table of stand-ins.
struct Repli {
    char32_t caractere;
    const char* octets;
};
// The whole table, in increasing code points (README lists it).
const Repli* tableDesReplis(std::size_t& taille);

// Reads one UTF-8 character at s[i]: its code point and length, or 0 for a
// sequence that is not UTF-8 (cut, overlong, a surrogate, beyond U+10FFFF).
std::size_t lireUtf8(std::string_view s, std::size_t i, char32_t& c);
void ajouterUtf8(std::string& s, char32_t c);
// The bytes depuisUtf8 makes of this UTF-8 (a sequence that is not UTF-8
// gives '?').
std::string repliUtf8(std::string_view utf8);

// Decimal text of an integer ("-12", "0").
Texte enDecimal(long long n);

namespace litteraux {
// "Nombre de réponses justes"_t: a program literal written in UTF-8 in the
// source, held as Windows-1252.
inline Texte operator""_t(const char* s, std::size_t n) { return Texte::depuisUtf8(std::string_view(s, n)); }
}  // namespace litteraux
using namespace litteraux;

}  // namespace dov
