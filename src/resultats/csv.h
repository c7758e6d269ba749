#pragma once
// The CSV form of the results files, as French spreadsheets open it by
// default: UTF-8, ";" between fields, CR LF between records, a field in
// double quotes when it needs them. Plain C++ on bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dov::resultats {

// A field as written. It is quoted (each '"' doubled) when it holds ';',
// ',', '"', CR or LF (a lone CR too), or begins or ends with a blank: a
// spreadsheet that splits at commas as well as at semicolons (LibreOffice's
// import starts so in French) still sees one field. A field that a spreadsheet
// would run as a formula (it begins with '=', '+', '-', '@', a tab or a CR),
// or that begins with an apostrophe, gets an apostrophe in front, which the
// reader takes off again: what a pupil types never runs in the teacher's
// spreadsheet, and every field reads back as it was.
std::string champCsv(std::string_view valeur);
// The fields joined by ';' and ended by CR LF.
std::string ligneCsv(const std::vector<std::string>& champs);

// One record read from texte, starting at debut (the start of a line).
struct Enregistrement {
    std::vector<std::string> champs;
    // Where the next record starts: after the record's line break.
    std::size_t fin = 0;
    // A quote left open, or something after a closing quote other than ';'
    // or the end of the line. A record is never read past limite: reaching
    // it inside the record also makes it malformed.
    bool malForme = false;
};
Enregistrement lireEnregistrement(std::string_view texte, std::size_t debut, std::size_t limite);

// Where the line that holds position p ends (after its CR LF, LF or CR).
std::size_t finDeLigne(std::string_view texte, std::size_t p);

// The bytes as valid UTF-8: each byte that does not begin a well-formed
// sequence is taken as Windows-1252, as a file saved by a spreadsheet in the
// Windows code page holds.
std::string enUtf8Valide(std::string_view octets);

// The text with the accents of Latin letters taken off ("Élève" gives
// "Eleve", "œ" gives "oe"); every other character stays as it is. The text
// is made valid UTF-8 first.
std::string sansAccents(std::string_view utf8);
// Each character of a valid UTF-8 text, one at a time, from p (moved on).
char32_t caractereSuivant(std::string_view utf8, std::size_t& p);

// The UTF-8 byte-order mark that tells spreadsheets the file is UTF-8.
inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace dov::resultats
