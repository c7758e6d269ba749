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

// What a data file may hold at most: far beyond any catalogue (a "Tout" of
// 49 questionnaires of 499 long questions is about 12 MB), small enough for
// memory. A count file or "NbItem" holds a few digits.
inline constexpr std::size_t kFichierMax = std::size_t{256} << 20;
inline constexpr std::size_t kCompteMax = std::size_t{1} << 20;
// A field, counted as it is held in memory (each LF as CR CR LF).
inline constexpr std::size_t kChampMax = std::size_t{256} << 20;

class FluxLecture {
public:
    // Reads the whole file, as the catalogue stands (see journal.h), under
    // the folder's shared lock. ouvert() is false when it cannot be read: a
    // missing file (erreur() empty) or one refused, erreur() then saying in
    // French why, naming the file: a folder, a FIFO, a device or a socket
    // (the open never blocks), more than `plafond` bytes, a read error, or
    // no memory left.
    explicit FluxLecture(const Texte& nom, std::size_t plafond = kFichierMax, bool avecEmpreinte = false);
    // The same, reading into the memory of `tampon` (the buffer of an
    // earlier read, given back), which is then neither allocated nor cleared
    // again.
    FluxLecture(const Texte& nom, std::string&& tampon, std::size_t plafond = kFichierMax, bool avecEmpreinte = false);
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

    const Texte& erreur() const { return erreur_; }
    // The hash of the file's bytes as on disk (systeme::empreinte), when
    // asked for; 0 for a file that was not read.
    std::uint64_t empreinte() const { return empreinte_; }
    // Set by lireTexte when a field goes past kChampMax (the field is then
    // read as empty).
    bool champTropLong() const { return tropLong_; }
    void marquerChampTropLong() { tropLong_ = true; }

private:
    FluxLecture() = default;
    std::string contenu_;
    std::size_t pos_ = 0;
    bool ouvert_ = false;
    bool tropLong_ = false;
    std::uint64_t empreinte_ = 0;
    Texte erreur_;
};

// Reads a whole file as it is on disk, untranslated, as the catalogue
// stands (journal.h) under the folder's shared lock, at most `plafond`
// bytes, into the memory of `tampon` (systeme::lire: a buffer used before is
// neither allocated nor cleared again): `octets` is the view of its bytes,
// starting on a 64-byte boundary. False when it cannot be read; `erreur`
// (when given) is then empty for a missing file, and otherwise says in
// French why, naming the file. FluxLecture reads this way.
bool lireSurDisque(const Texte& nom, std::size_t plafond, std::string& tampon, std::string_view& octets,
                   Texte* erreur = nullptr);

// The buffer of the reads whose bytes are used at once and not kept (the
// rebuild of "Tout", a write's comparison with the disk): kept from one
// read to the next, so that it is neither allocated nor cleared again. One
// user at a time.
std::string& tamponDeLecture();

// Whether a field of a file, as on disk or already translated, would hold
// more than kChampMax bytes in memory (CRs dropped, each LF as CR CR LF).
bool champTropLong(std::string_view champ);

// Translates bytes read from disk: CRs dropped, stops at 0x1A.
std::string traduireLecture(std::string_view surDisque);
// Translates bytes to be written: each LF becomes CR LF.
void traduireEcriture(std::string_view octets, std::string& surDisque);

// Reads one 0x00-ended field: every LF read is stored as CR CR LF; at the end
// of the file the field holds what was read so far. A field beyond
// kChampMax is read as empty and marks the stream (champTropLong()).
void lireTexte(FluxLecture& f, Texte& tampon);
// A decimal integer: white space skipped, optional sign, digits (0 when
// there are none; saturated at the 32-bit limits), then exactly one byte
// consumed; termine tells whether there was that byte.
std::int32_t lireNombre(FluxLecture& f, bool* termine = nullptr);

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

// Writes several files as one operation (journal.h): a crash, a kill or a
// power cut leaves all of them as before or all of them new. On failure
// every file is as it was before and the message names the file.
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
// The message for a file that exists but could not be read.
Texte messageEchecLecture(const Texte& nom, int lecture /* systeme::Lecture */, std::size_t plafond);

// A name as the file-system primitives (systeme.h) take it: its bytes as
// they are on POSIX; on Windows UTF-8, which becomes UTF-16 there, each
// Windows-1252 character for itself, whatever the machine's code page.
std::string nomSysteme(const Texte& nom);

// Whether the name exists (a dangling link included).
bool fichierExiste(const Texte& nom);
// Removes the file when it exists; false when it exists and stays.
bool supprimerFichier(const Texte& nom);
// Renames when the source exists (replacing the target); false when the
// source exists and could not be renamed.
bool renommerFichier(const Texte& source, const Texte& cible);

}  // namespace dov
