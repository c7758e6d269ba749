/*
 * Moves text between the disk files and memory: a whole file is loaded into one buffer, translated
 * in place, then read field by field with a cursor. Reading goes through lireSurDisque(), and a
 * failure leaves a French message for the user, empty when the file is simply absent. The field
 * readers, lireChamp(), lireTexte() and lireNombre(), share the stream's position, so they must be
 * called in the order in which the fields were written. On the writing side, fields are appended
 * as disk bytes, and EcritureGroupee hands several files to one journal operation.
 */
#include "questionnaire/flux.h"

#include <algorithm>
#include <charconv>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "questionnaire/interruption.h"
#include "questionnaire/journal.h"
#include "questionnaire/octets.h"
#include "questionnaire/systeme.h"

namespace dov {

namespace {

// Read translation in place.
void traduireEnPlace(std::string& s) { s.resize(octets::traduireLecture(s.data(), s.data(), s.size())); }

bool estBlanc(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

FluxLecture::FluxLecture(const Texte& nom, std::size_t plafond, bool avecEmpreinte)
    : FluxLecture(nom, std::string(), plafond, avecEmpreinte) {}

// An absent file returns false with an empty *erreur, and other failures fill it, so a caller can
// tell "nothing there" from "could not be read". The message is built right after the failed read
// because its default case asks for the system's last error, which a later call could replace.
bool lireSurDisque(const Texte& nom, std::size_t plafond, std::string& tampon, std::string_view& octets, Texte* erreur) {
    franchirEtape();
    journal::GardeLecture garde;
    const systeme::Lecture r = journal::lireDonnee(nomSysteme(nom), plafond, tampon, octets);
    if (r == systeme::Lecture::Bonne) return true;
    if (erreur) *erreur = r == systeme::Lecture::Absent ? Texte() : messageEchecLecture(nom, static_cast<int>(r), plafond);
    return false;
}

// One buffer shared by its callers, so each new use overwrites what the previous one left. It is
// allocated and never freed, which keeps it usable even while other static objects are being
// destroyed at exit.
std::string& tamponDeLecture() {
    static std::string& t = *new std::string;
    return t;
}

FluxLecture::FluxLecture(const Texte& nom, std::string&& tampon, std::size_t plafond, bool avecEmpreinte)
    : contenu_(std::move(tampon)) {
    std::string_view lus;
    if (!lireSurDisque(nom, plafond, contenu_, lus, &erreur_)) {
        contenu_.clear();
        return;
    }
    // Taken before the translation, which overwrites the buffer: the fingerprint is that of the
    // bytes on disk, not of the text in memory.
    if (avecEmpreinte) empreinte_ = systeme::empreinte(lus);
    // The translation moves the bytes to the front of the buffer as it goes.
    contenu_.resize(octets::traduireLecture(contenu_.data(), lus.data(), lus.size()));
    ouvert_ = true;
}

FluxLecture FluxLecture::depuisOctets(std::string_view octetsSurDisque) {
    FluxLecture f;
    f.contenu_ = traduireLecture(octetsSurDisque);
    f.ouvert_ = true;
    return f;
}

// The view points into contenu_ and lasts only as long as that buffer is unchanged. At the end of
// the content it gives an empty view and *termine false, whereas an empty field that is present
// gives *termine true.
std::string_view FluxLecture::lireChamp(bool* termine) {
    const char* debut = contenu_.data() + pos_;
    const std::size_t reste = contenu_.size() - pos_;
    const void* nul = std::memchr(debut, 0, reste);
    if (!nul) {
        pos_ = contenu_.size();
        if (termine) *termine = false;
        return std::string_view(debut, reste);
    }
    const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(nul) - debut);
    pos_ += n + 1;
    if (termine) *termine = true;
    return std::string_view(debut, n);
}

std::string traduireLecture(std::string_view surDisque) {
    std::string s(surDisque);
    traduireEnPlace(s);
    return s;
}

void traduireEcriture(std::string_view o, std::string& surDisque) { octets::traduireEcriture(o, surDisque); }

namespace {

// The first 0x00 or LF in [p, fin), or fin: one pass over the field finds
// both its end and its line breaks.
const char* prochainNulOuSaut(const char* p, const char* const fin) {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i nul = _mm_setzero_si128();
    const __m128i saut = _mm_set1_epi8('\n');
    // Sixteen bytes are loaded only while that many remain, so nothing is read past fin; the plain
    // loop below finishes the tail.
    while (fin - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned masque = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, saut))));
        // Bit i of the mask stands for byte i, so the lowest set bit is the first match: for "abc"
        // followed by LF, bit 3 is set and p + 3 is returned.
        if (masque) return p + std::countr_zero(masque);
        p += 16;
    }
#endif
    while (p < fin && *p != '\0' && *p != '\n') ++p;
    return p;
}

}  // namespace

// Reads one field into tampon, replacing its content but reusing its memory. The stream's position
// moves only on leaving, which lets the size check below measure the field from its start even
// after a first piece has been copied.
void lireTexte(FluxLecture& f, Texte& tampon) {
    std::string& s = tampon.octets();
    const std::string& c = f.contenu();
    const char* p = c.data() + f.position();
    const char* const fin = c.data() + c.size();
    s.clear();
    bool reserve = false;
    for (;;) {
        const char* q = prochainNulOuSaut(p, fin);
        s.append(p, static_cast<std::size_t>(q - p));
        if (q == fin) {
            f.revenirA(c.size());
            return;
        }
        if (*q == '\0') {
            f.revenirA(static_cast<std::size_t>(q + 1 - c.data()));
            return;
        }
        // Each LF is stored as CR CR LF: the field's size in memory is
        // known before it grows, and a field beyond the cap is refused
        // before it takes the memory.
        if (!reserve) {
            // Done once, at the first LF: a field without any is copied in a single append and
            // skips this count.
            const void* nul = std::memchr(q, 0, static_cast<std::size_t>(fin - q));
            const char* bout = nul ? static_cast<const char*>(nul) : fin;
            const std::string_view champ(c.data() + f.position(), static_cast<std::size_t>(bout - c.data()) - f.position());
            if (champTropLong(champ)) {
                s.clear();
                f.marquerChampTropLong();
                // The refused field is still passed over, so the next read starts on the following
                // field and the order of the fields holds.
                f.revenirA(nul ? static_cast<std::size_t>(bout + 1 - c.data()) : c.size());
                return;
            }
            // Two more bytes for each LF: "a", LF, "b" is 3 bytes in the file and 5 in memory.
            s.reserve(champ.size() + 2 * static_cast<std::size_t>(std::count(q, bout, '\n')) + 1);
            reserve = true;
        }
        s.append("\r\r\n", 3);
        p = q + 1;
    }
}

bool champTropLong(std::string_view champ) {
    // Each byte is held in at most three: only a long field needs counting.
    if (champ.size() <= kChampMax / 3) return false;
    const char* const fin = champ.data() + champ.size();
    // CR bytes are left out of the count, as they are dropped in memory, and each LF adds two:
    // "a", CR, LF, "b" gives 4 - 1 + 2 = 5, the same as without the CR.
    return champ.size() - octets::compter(champ.data(), fin, '\r') + 2 * octets::compter(champ.data(), fin, '\n') >
           kChampMax;
}

// Skips blanks, takes one optional sign, then the digits; with no digit the result is 0.
// Out-of-range values stick to the nearest 32-bit limit.
std::int32_t lireNombre(FluxLecture& f, bool* termine) {
    while (f.regarder() != -1 && estBlanc(f.regarder())) f.lireOctet();
    bool negatif = false;
    if (f.regarder() == '+' || f.regarder() == '-') negatif = f.lireOctet() == '-';
    // One above the largest 32-bit value, so that -2147483648 can be reached. Capping at each
    // digit also keeps v * 10 far from overflowing 64 bits, however long the number.
    constexpr std::int64_t kPlafond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t v = 0;
    while (f.regarder() >= '0' && f.regarder() <= '9') {
        v = v * 10 + (f.lireOctet() - '0');
        if (v > kPlafond) v = kPlafond;
    }
    // The byte after the number: the field's 0x00.
    const int apres = f.lireOctet();
    if (termine) *termine = apres != -1;
    if (negatif) return static_cast<std::int32_t>(-v);
    return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<std::int32_t>(v);
}

void FluxEcriture::ecrireNombre(std::int64_t n) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room. No 0x00 is added here.
    char tampon[24];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, n);
    surDisque_.append(tampon, static_cast<std::size_t>(r.ptr - tampon));
}

void FluxEcriture::ecrireChamp(const Texte& t) { octets::ecrireChamp(t.octets(), surDisque_); }

Texte messageEchecEcriture(const Texte& nom) {
    return "Le fichier "_t + nom + " n'a pas pu être écrit : l'enregistrement n'est pas fait."_t;
}

Texte messageEchecLecture(const Texte& nom, int lecture, std::size_t plafond) {
    switch (static_cast<systeme::Lecture>(lecture)) {
        case systeme::Lecture::Dossier: return "Le fichier "_t + nom + " est un dossier : il n'est pas lu."_t;
        case systeme::Lecture::PasOrdinaire:
            return "Le fichier "_t + nom +
                   " n'est pas un fichier ordinaire (c'est un tube, un périphérique ou une prise) : il n'est pas lu."_t;
        case systeme::Lecture::TropGrand:
            // The shift turns bytes into units of 1,048,576: a cap of 67108864 is shown as 64.
            return "Le fichier "_t + nom + " est trop grand (plus de "_t +
                   enDecimal(static_cast<long long>(plafond >> 20)) + " Mo) : il n'est pas lu."_t;
        case systeme::Lecture::Memoire: return "La mémoire manque pour lire le fichier "_t + nom + "."_t;
        case systeme::Lecture::HorsDossier:
            return "Le fichier "_t + nom +
                   " est un lien vers un fichier hors du dossier du catalogue : il n'est pas lu (ce que le catalogue lit, "
                   "les élèves peuvent le lire dans « Tout »)."_t;
        default: {
            const std::string cause = systeme::texteErreur(systeme::derniereErreur());
            return "Le fichier "_t + nom + " n'a pas pu être lu"_t +
                   (cause.empty() ? Texte() : " ("_t + Texte::depuisUtf8(cause) + ")") + "."_t;
        }
    }
}

void EcritureGroupee::ajouter(const Texte& nom, std::string surDisque) {
    fichiers_.push_back(Fichier{nom, std::move(surDisque)});
}

// The waiting list is emptied before anything is written, so whatever the outcome, a second call
// does not submit the same files again.
Avis EcritureGroupee::valider() {
    std::vector<Fichier> fichiers = std::move(fichiers_);
    fichiers_.clear();
    journal::Operation op("l'enregistrement n'est pas fait"_t);
    for (Fichier& f : fichiers) op.ecrire(nomSysteme(f.nom), std::move(f.surDisque));
    return op.valider();
}

std::string nomSysteme(const Texte& nom) {
#ifdef _WIN32
    return nom.enUtf8();
#else
    return nom.octets();
#endif
}

bool fichierExiste(const Texte& nom) { return systeme::existe(nomSysteme(nom)); }

bool supprimerFichier(const Texte& nom) {
    franchirEtape();
    return systeme::supprimer(nomSysteme(nom));
}

// A source that does not exist counts as success, and the target is then left as it was.
bool renommerFichier(const Texte& source, const Texte& cible) {
    franchirEtape();
    if (!fichierExiste(source)) return true;
    return systeme::renommer(nomSysteme(source), nomSysteme(cible));
}

}  // namespace dov
