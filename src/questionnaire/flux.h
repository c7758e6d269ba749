#pragma once
// Data-file streams with Windows text-mode translation, done here the same
// way on every platform. Reading drops every CR and ends at a byte 0x1A;
// writing turns each LF into CR LF and leaves every other byte alone.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/texte.h"

namespace dov {

// What a command has to tell the user (one information box per message);
// empty when all went well.
using Avis = std::vector<Texte>;

class FluxLecture {
public:
    // Opens and reads the whole file; ouvert() is false when it cannot be
    // opened (missing, a directory, no right to read).
    explicit FluxLecture(const Texte& nom);
    // The same, reading into the memory of `tampon` (the buffer of an
    // earlier read, given back), which is then neither allocated nor cleared
    // again.
    FluxLecture(const Texte& nom, std::string&& tampon);
    // Over bytes already in memory, as they would be on disk.
    static FluxLecture depuisOctets(std::string_view octetsSurDisque);

    bool ouvert() const { return ouvert_; }
    bool fin() const { return pos_ >= contenu_.size(); }
    // The next byte after translation, or -1 at the end.
    int lireOctet() { return fin() ? -1 : static_cast<unsigned char>(contenu_[pos_++]); }
    int regarder() const { return fin() ? -1 : static_cast<unsigned char>(contenu_[pos_]); }
    // The readable content, after translation.
    const std::string& contenu() const { return contenu_; }
    // Where the next byte is read, and going back to a place already read.
    std::size_t position() const { return pos_; }
    void revenirA(std::size_t pos) { pos_ = pos < contenu_.size() ? pos : contenu_.size(); }
    // The bytes up to the next 0x00, which is consumed; at the end of the
    // file, what is left. termine tells whether the 0x00 was there.
    std::string_view lireChamp(bool* termine = nullptr);

private:
    FluxLecture() = default;
    std::string contenu_;
    std::size_t pos_ = 0;
    bool ouvert_ = false;
};

// Reads a whole file as it is on disk, untranslated, into the memory of
// `octets` (which keeps its size, so that a buffer used before is neither
// allocated nor cleared again): its bytes are octets[*debut, *debut + *taille),
// starting on a 64-byte boundary. False when the file cannot be opened
// (missing, a directory, no right to read). FluxLecture reads this way.
bool lireSurDisque(const Texte& nom, std::string& octets, std::size_t* debut, std::size_t* taille);

// Translates bytes read from disk: CRs dropped, stops at 0x1A.
std::string traduireLecture(std::string_view surDisque);
// Translates bytes to be written: each LF becomes CR LF.
void traduireEcriture(std::string_view octets, std::string& surDisque);

// Reads one 0x00-ended field: every LF read is stored as CR CR LF; at the end
// of the file the field holds what was read so far. No length limit.
void lireTexte(FluxLecture& f, Texte& tampon);
// A decimal integer: white space skipped, optional sign, digits (0 when
// there are none; saturated at the 32-bit limits), then exactly one byte
// consumed.
std::int32_t lireNombre(FluxLecture& f);

// What a file will hold, built in memory with the write translation.
class FluxEcriture {
public:
    void ecrire(std::string_view octets) { traduireEcriture(octets, surDisque_); }
    void ecrire(const Texte& t) { ecrire(std::string_view(t.octets())); }
    void ecrireNombre(std::int64_t n);
    void ecrireNul() { surDisque_ += '\0'; }
    // A text followed by its 0x00 (a 0x00 inside the text is left out).
    void ecrireChamp(const Texte& t);
    void ecrireBrut(std::string_view surDisque) { surDisque_ += surDisque; }
    const std::string& surDisque() const { return surDisque_; }
    std::string& surDisque() { return surDisque_; }

private:
    std::string surDisque_;
};

// Writes several files so that a crash, a kill or a power cut leaves each of
// them either whole as before or whole as new: every file is first written
// to a temporary file of the same folder and flushed to disk; only when all
// are written are they renamed over the old ones. On failure (a file that
// cannot be written, or a rename refused half-way) every file is as it was
// before, the temporary files are removed and the message names the file.
class EcritureGroupee {
public:
    void ajouter(const Texte& nom, std::string surDisque);
    // Empty when every file was written.
    Avis valider();

private:
    struct Fichier {
        Texte nom;
        std::string surDisque;
    };
    std::vector<Fichier> fichiers_;
};

// The message for a file that could not be written.
Texte messageEchecEcriture(const Texte& nom);

// Small file operations, reporting failure only where the file exists.
bool fichierExiste(const Texte& nom);
// Removes the file when it exists; false when it exists and stays.
bool supprimerFichier(const Texte& nom);
// Renames when the source exists (replacing the target); false when the
// source exists and could not be renamed.
bool renommerFichier(const Texte& source, const Texte& cible);

}  // namespace dov
