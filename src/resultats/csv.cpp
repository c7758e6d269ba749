/*
 * Writes and reads results records, and puts text into a form that can be compared or stored.
 * ligneCsv sends each field through champCsv; lireEnregistrement undoes the quotes and the
 * apostrophe, so a change to one side needs the matching change to the other. After a well-formed
 * record, its fin serves as the debut of the next. sansAccents relies on enUtf8Valide to repair
 * the bytes, then steps through them with caractereSuivant.
 */
#include "resultats/csv.h"

#include "questionnaire/texte.h"

namespace dov::resultats {

namespace {

bool finitOuCommenceParUnBlanc(std::string_view v) {
    auto blanc = [](char c) { return c == ' ' || c == '\t'; };
    return !v.empty() && (blanc(v.front()) || blanc(v.back()));
}

// Length of the well-formed UTF-8 sequence at p, or 0.
std::size_t sequenceUtf8(std::string_view o, std::size_t p) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(o[i]); };
    const unsigned char c = b(p);
    if (c < 0x80) return 1;
    std::size_t n;
    char32_t v;
    // 0xC0 and 0xC1 could only begin overlong pairs, so they are refused here and the overlong
    // test at the end looks at lengths 3 and 4 alone.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        v = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        v = c & 0x07;
    } else {
        return 0;
    }
    if (p + n > o.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(p + k) & 0xC0) != 0x80) return 0;
        v = (v << 6) | (b(p + k) & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((n == 3 && v < 0x800) || (n == 4 && v < 0x10000) || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    return n;
}

// The Latin letter without its accent, or nullptr.
const char* lettreSansAccent(char32_t c) {
    // Indexed from 0xC0: é, 0xE9, is entry 41, "e". The two nullptr entries are 0xD7 and 0xF7, the
    // signs × and ÷, which are not letters.
    static const char* const latin1[64] = {
        "A", "A", "A", "A", "A", "A", "AE", "C",     "E", "E", "E", "E", "I", "I", "I",  "I",
        "D", "N", "O", "O", "O", "O", "O",  nullptr, "O", "U", "U", "U", "U", "Y", "TH", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y",
    };
    if (c >= 0xC0 && c <= 0xFF) return latin1[c - 0xC0];
    switch (c) {
        case 0x152:
            return "OE";
        case 0x153:
            return "oe";
        case 0x160:
            return "S";
        case 0x161:
            return "s";
        case 0x17D:
            return "Z";
        case 0x17E:
            return "z";
        case 0x178:
            return "Y";
        default:
            return nullptr;
    }
}

}  // namespace

char32_t caractereSuivant(std::string_view o, std::size_t& p) {
    const std::size_t n = sequenceUtf8(o, p);
    // p must be inside o. A byte that begins no sequence is returned as its own value and p still
    // moves, so a loop over the text ends.
    if (n == 0) return static_cast<unsigned char>(o[p++]);
    const unsigned char c = static_cast<unsigned char>(o[p]);
    char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(o[p + k]) & 0x3F);
    p += n;
    return v;
}

std::string sansAccents(std::string_view utf8) {
    const std::string texte = enUtf8Valide(utf8);
    std::string s;
    s.reserve(texte.size());
    for (std::size_t p = 0; p < texte.size();) {
        const std::size_t debut = p;
        const char32_t c = caractereSuivant(texte, p);
        if (const char* l = lettreSansAccent(c))
            s += l;
        else
            s.append(texte, debut, p - debut);
    }
    return s;
}

std::string champCsv(std::string_view valeur) {
    std::string v;
    if (!valeur.empty()) {
        const char c = valeur.front();
        // Added before the test for quotes, so it falls inside them: -3;5 is written "'-3;5". A
        // leading apostrophe gets a second one because the reader takes one off.
        if (c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r' || c == '\'') v += '\'';
    }
    v += valeur;
    if (v.find_first_of(",;\"\r\n") == std::string::npos && !finitOuCommenceParUnBlanc(v)) return v;
    std::string q = "\"";
    for (char c : v) {
        if (c == '"') q += '"';
        q += c;
    }
    q += '"';
    return q;
}

std::string ligneCsv(const std::vector<std::string>& champs) {
    std::string s;
    for (std::size_t i = 0; i < champs.size(); ++i) {
        if (i) s += ';';
        s += champCsv(champs[i]);
    }
    s += "\r\n";
    return s;
}

std::size_t finDeLigne(std::string_view texte, std::size_t p) {
    while (p < texte.size() && texte[p] != '\r' && texte[p] != '\n') ++p;
    // Quotes count for nothing here: a line break inside a quoted field ends the line too. Without
    // a break the result is texte.size().
    if (p < texte.size() && texte[p] == '\r') {
        ++p;
        if (p < texte.size() && texte[p] == '\n') ++p;
    } else if (p < texte.size()) {
        ++p;
    }
    return p;
}

Enregistrement lireEnregistrement(std::string_view texte, std::size_t debut, std::size_t limite) {
    Enregistrement e;
    const std::size_t n = limite < texte.size() ? limite : texte.size();
    std::size_t p = debut;
    // The end of a record: CR LF, LF, CR, or the end of the text.
    auto finRecord = [&](std::size_t& q) {
        // The end of the text closes a record; limite reached before it does not, hence the two
        // tests. The LF after a CR is checked against the text's size, so a pair astride limite is
        // taken whole.
        if (q >= texte.size()) return true;
        if (q >= n) return false;
        if (texte[q] == '\r') {
            ++q;
            if (q < texte.size() && texte[q] == '\n') ++q;
            return true;
        }
        if (texte[q] == '\n') {
            ++q;
            return true;
        }
        return false;
    };
    for (;;) {
        std::string champ;
        // A quote opens a quoted field only as its first character; further on in an unquoted
        // field it is kept as it is.
        if (p < n && texte[p] == '"') {
            ++p;
            bool ferme = false;
            while (p < n) {
                const char c = texte[p++];
                if (c != '"') {
                    champ += c;
                } else if (p < n && texte[p] == '"') {
                    champ += '"';
                    ++p;
                } else {
                    ferme = true;
                    break;
                }
            }
            if (!ferme) {
                e.malForme = true;
                e.fin = p;
                return e;
            }
        } else {
            while (p < n && texte[p] != ';' && texte[p] != '\r' && texte[p] != '\n') champ += texte[p++];
        }
        // The apostrophe that kept a formula from running.
        if (!champ.empty() && champ.front() == '\'') champ.erase(0, 1);
        e.champs.push_back(std::move(champ));
        // After a ';' another field follows, possibly empty: "a;" gives "a" and "".
        if (p < n && texte[p] == ';') {
            ++p;
            continue;
        }
        if (finRecord(p)) {
            e.fin = p;
            return e;
        }
        // Reached for "x"y, or when limite cuts the record. fin is then where reading stopped, not
        // the start of a record.
        e.malForme = true;
        e.fin = p;
        return e;
    }
}

std::string enUtf8Valide(std::string_view octets) {
    std::string s;
    s.reserve(octets.size());
    for (std::size_t p = 0; p < octets.size();) {
        const std::size_t n = sequenceUtf8(octets, p);
        if (n) {
            s.append(octets.substr(p, n));
            p += n;
            continue;
        }
        // The run of bytes that begin no sequence, as the code page says.
        std::size_t fin = p + 1;
        while (fin < octets.size() && sequenceUtf8(octets, fin) == 0) ++fin;
        // Built from raw bytes, this Texte has no whole form, so enUtf8 converts byte by byte: a
        // lone 0xE9 becomes 0xC3 0xA9. An ASCII byte ends the run, being a sequence of its own.
        s += Texte(octets.substr(p, fin - p)).enUtf8();
        p = fin;
    }
    return s;
}

}  // namespace dov::resultats
