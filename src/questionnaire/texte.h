#pragma once
// The program's one string type: 8-bit Windows-1252 characters with value
// semantics. Everything the program holds (questions, answers, titles, file
// names, captions) is a Texte; the toolkit layer alone converts to what the
// screen shows.
#include <cstddef>
#include <string>
#include <string_view>

namespace dov {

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
    const std::string& octets() const { return octets_; }
    std::string& octets() { return octets_; }
    unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(octets_[i]); }

    Texte& operator+=(const Texte& t) { octets_ += t.octets_; return *this; }
    Texte& operator+=(char c) { octets_ += c; return *this; }
    friend Texte operator+(Texte a, const Texte& b) { a += b; return a; }
    friend bool operator==(const Texte& a, const Texte& b) = default;
    friend bool operator==(const Texte& a, const char* b) { return a.octets_ == (b ? b : ""); }
    friend auto operator<=>(const Texte& a, const Texte& b) = default;

    // Windows-1252 from and to UTF-8 (for literals and for the terminal).
    static Texte depuisUtf8(std::string_view utf8);
    std::string enUtf8() const;

private:
    std::string octets_;
};

// The Unicode code point that Windows-1252 byte b stands for. The five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// control of the same value, as Windows does, so every byte round-trips.
char32_t versUnicode(unsigned char b);
// The byte for code point c, or '?' when Windows-1252 cannot hold it.
unsigned char depuisUnicode(char32_t c);

// Decimal text of an integer ("-12", "0").
Texte enDecimal(long long n);

namespace litteraux {
// "Nombre de réponses justes"_t: a program literal written in UTF-8 in the
// source, held as Windows-1252.
inline Texte operator""_t(const char* s, std::size_t n) { return Texte::depuisUtf8(std::string_view(s, n)); }
}  // namespace litteraux
using namespace litteraux;

}  // namespace dov
