#pragma once
// The question records and the question list: one questionnaire in memory, a
// chain of Questions from the fixed head premiereQuestion that always ends
// with a blank trailing record.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "questionnaire/texte.h"

namespace dov {

// The text of a record. It reads, compares and is assigned as a Texte, and
// holds the same value as the Texte it stands for; what differs is where
// the bytes are. A record loaded from a question file refers to the field's
// bytes in the loaded file, which the list keeps whole, as they are on disk:
// nothing is copied at load time. Reading such a field drops its CRs and
// holds each LF as CR CR LF, as lireTexte does; its Texte is made the first
// time it is read as a Texte (shown or edited) and kept from then on. A text
// assigned to the field is held whole, as a Texte.
class TexteFiche {
public:
    TexteFiche() noexcept = default;
    TexteFiche(const Texte& t) : v_(mot(new Texte(t))) {}
    TexteFiche(Texte&& t) : v_(mot(new Texte(std::move(t)))) {}
    template <class T>
        requires(std::constructible_from<Texte, T> && !std::same_as<std::remove_cvref_t<T>, Texte> &&
                 !std::same_as<std::remove_cvref_t<T>, TexteFiche>)
    explicit TexteFiche(T&& t) : TexteFiche(Texte(std::forward<T>(t))) {}

    // A field of the loaded question file (liste::octetsCharges()), as on
    // disk: no 0x00, and any CR is dropped when it is read.
    static TexteFiche lu(std::string_view champ);
    // Bytes that a view cannot refer to: the field holds their Texte.
    static TexteFiche horsDuFichier(std::string_view champ);

    // A copy is a value of its own: it never refers to the loaded file,
    // which goes when the list is emptied. A move takes the bytes over.
    TexteFiche(const TexteFiche& t);
    TexteFiche(TexteFiche&& t) noexcept : v_(t.v_) { t.v_ = kVide; }
    TexteFiche& operator=(const TexteFiche& t);
    TexteFiche& operator=(TexteFiche&& t) noexcept {
        if (this != &t) {
            liberer();
            v_ = t.v_;
            t.v_ = kVide;
        }
        return *this;
    }
    ~TexteFiche() { liberer(); }

    TexteFiche& operator=(const Texte& t);
    TexteFiche& operator=(Texte&& t);
    template <class T>
        requires(std::constructible_from<Texte, T> && !std::same_as<std::remove_cvref_t<T>, Texte> &&
                 !std::same_as<std::remove_cvref_t<T>, TexteFiche>)
    TexteFiche& operator=(T&& t) {
        return *this = Texte(std::forward<T>(t));
    }

    // The Texte it stands for.
    const Texte& texte() const { return propre() ? *pointeur() : faireTexte(); }
    // The same, made for the caller and not kept: what a display takes, so
    // that a field only shown keeps referring to the loaded file.
    Texte valeur() const;
    operator const Texte&() const { return texte(); }

    // What a Texte offers, with the same meaning.
    std::size_t size() const;
    std::size_t Length() const { return size(); }
    bool empty() const;
    const char* c_str() const { return texte().c_str(); }
    const char* data() const { return texte().data(); }
    const std::string& octets() const { return texte().octets(); }
    std::string& octets() { return modifiable().octets(); }
    unsigned char operator[](std::size_t i) const { return texte()[i]; }
    std::string enUtf8() const { return texte().enUtf8(); }
    TexteFiche& operator+=(const Texte& t) {
        modifiable() += t;
        return *this;
    }

    friend bool operator==(const TexteFiche& a, const TexteFiche& b);
    // A view of the loaded file never has a whole form (texts with one are
    // held as a Texte), so only a Texte of its own compares it.
    friend bool operator==(const TexteFiche& a, const Texte& b) {
        return a.propre() ? *a.pointeur() == b : !b.complet() && a.vaut(b.octets());
    }
    friend bool operator==(const TexteFiche& a, const char* b) {
        return a.propre() ? *a.pointeur() == b : a.vaut(b ? b : "");
    }
    // The text's whole form (Texte::complet), without making the Texte of a
    // view: a view never has one.
    const std::string* complet() const { return propre() ? pointeur()->complet() : nullptr; }

    // While the field still refers to the loaded file: its bytes there, as
    // on disk (CRs included), so that a writer copies them without making
    // the Texte. False once the field holds a Texte.
    bool commeSurDisque(std::string_view& octets) const {
        if (propre()) return false;
        octets = vue();
        return true;
    }

    // What the blank trailing record holds: "V.bmp" and " ".
    static TexteFiche imageVierge() noexcept { return TexteFiche(kImageVierge); }
    static TexteFiche aideVierge() noexcept { return TexteFiche(kAideVierge); }

private:
    // One word: a Texte of its own (a pointer, the low two bits clear), or a
    // view, bit 0 set: its length in the high 32 bits, its place in bits 2
    // to 31, in the loaded file's bytes or (bit 1 set) in the program's own
    // constants.
    static constexpr std::uint64_t kVue = 1, kConstante = 2;
    static constexpr std::uint64_t kVide = kVue | kConstante;
    static constexpr std::uint64_t kImageVierge = (std::uint64_t{5} << 32) | kVide;                // "V.bmp"
    static constexpr std::uint64_t kAideVierge = (std::uint64_t{1} << 32) | (std::uint64_t{5} << 2) | kVide;  // " "
    explicit TexteFiche(std::uint64_t v) noexcept : v_(v) {}

    static std::uint64_t mot(Texte* t) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(t)); }
    Texte* pointeur() const { return reinterpret_cast<Texte*>(static_cast<std::uintptr_t>(v_)); }
    bool propre() const { return (v_ & kVue) == 0; }
    std::string_view vue() const;
    void liberer() noexcept {
        if (propre()) delete pointeur();
    }
    const Texte& faireTexte() const;
    // Holds the Texte from now on and gives it for changing.
    Texte& modifiable();
    bool vaut(std::string_view enMemoire) const;

    mutable std::uint64_t v_ = kVide;
};

// The in-memory form of a text as it stands in a file's bytes: CRs dropped,
// each LF held as CR CR LF (what lireTexte stores).
Texte texteLu(std::string_view surDisque);

namespace detail {
// Where the loaded file's bytes are (the views of TexteFiche count from
// baseLus), and where the next record and the next answer node go in the
// block being filled: new takes them without a call.
extern const char* baseLus;
extern std::size_t tailleLus;
struct Tas {
    unsigned char* prochaine = nullptr;
    unsigned char* fin = nullptr;
};
extern Tas tasFiches, tasNoeuds;
void* ficheHorsTas();
void* noeudHorsTas();
}  // namespace detail

inline TexteFiche TexteFiche::lu(std::string_view champ) {
    const std::uintptr_t place =
        reinterpret_cast<std::uintptr_t>(champ.data()) - reinterpret_cast<std::uintptr_t>(detail::baseLus);
    // Past what a word can say (a file of more than 1 GiB, a field of more
    // than 4 GiB), or outside the loaded bytes: the field holds its Texte.
    if (place <= 0x3FFFFFFF && champ.size() <= 0xFFFFFFFFu && place + champ.size() <= detail::tailleLus)
        return TexteFiche((std::uint64_t{champ.size()} << 32) | (std::uint64_t{place} << 2) | kVue);
    return horsDuFichier(champ);
}

// One answer. Destroying it releases its text only, never its successor.
// Answer nodes live in blocks that the list keeps (new and delete go
// there), so that a load makes them without asking the system for each.
struct Reponses {
    TexteFiche texte;
    Reponses* suivante = nullptr;
    static void* operator new(std::size_t taille);
    static void operator delete(void* p) noexcept;
};

// One question. Destroying it releases its texts only: the answer chain and
// the successor belong to the list operations below. Records, like answer
// nodes, live in the list's blocks.
struct Questions {
    std::int32_t nbReponses = 0;
    std::int32_t codeJuste = 0;
    TexteFiche question;
    Reponses* reponses = nullptr;
    TexteFiche image;
    TexteFiche aide;
    Questions* suivante = nullptr;
    static void* operator new(std::size_t taille);
    static void operator delete(void* p) noexcept;
};

inline void* Reponses::operator new(std::size_t) {
    detail::Tas& t = detail::tasNoeuds;
    if (t.prochaine == t.fin) return detail::noeudHorsTas();
    void* p = t.prochaine;
    t.prochaine += sizeof(Reponses);
    return p;
}

inline void* Questions::operator new(std::size_t) {
    detail::Tas& t = detail::tasFiches;
    if (t.prochaine == t.fin) return detail::ficheHorsTas();
    void* p = t.prochaine;
    t.prochaine += sizeof(Questions);
    return p;
}

// What the blank trailing record holds.
void rendreVierge(Questions& q);

// The head of the list, a record that lives for the whole run.
extern Questions premiereQuestion;
// The blank trailing record.
extern Questions* derniere;
// The question on screen (test, reviews, modification).
extern Questions* courante;
// Number of real records, before the blank trailing record.
extern std::int32_t nbQuestions;

// Releases every record after the head and the head's answers; the head
// becomes the blank trailing record; nbQuestions is 0; derniere and courante
// refer to the head. Every record and answer node made with new belongs to
// the list and is released here, linked or not, and so are the bytes of the
// loaded file.
void viderListe();
// Links a new blank trailing record after derniere and makes it derniere.
void creerDerniere();

// A new answer chain holding these texts in order (at least one).
Reponses* creerChaine(const std::vector<Texte>& textes);
// Releases an answer chain, walking it by count.
void libererChaine(Reponses* r, std::int32_t nombre);
// The i-th answer node (1-based) of q's chain, or nullptr.
Reponses* reponse(const Questions& q, int i);
// Number of nodes of a chain.
int longueurChaine(const Reponses* r);

// Writes a question into the blank trailing record and links a new one
// after it (nbQuestions grows by 1). Like every change of the list, it sets
// listeModifiee (etat.h).
void ajouterQuestion(std::int32_t codeJuste, const Texte& question, const Texte& image,
                     const Texte& aide, const std::vector<Texte>& reponses);
// Unlinks precedente's successor, releases it with its answers, nbQuestions - 1.
void retirerQuestion(Questions* precedente);

// The answer-key tests: is answer i (1 to 5) right under this key?
bool reponseJuste(std::int32_t codeJuste, int i);
// The key built from five ticks: 1, 10, 100, 1000, 10000.
std::int32_t codeDesCases(const bool coches[5]);

// Checks every invariant of the list; returns an empty string when all hold,
// otherwise a description of the first one broken.
std::string verifierListe();

// For the loader.
namespace liste {
// The bytes of the loaded question file that the records refer to, as on
// disk; viderListe() releases them.
std::string_view octetsCharges();
// Empties the list as viderListe() does, but keeps the blocks of records and
// nodes, and hands over the buffer of the loaded bytes (with its size and
// capacity) to read the next file into: it is then neither allocated nor
// cleared again.
std::string viderPourCharger();
// Asks that f be called once with the loaded bytes just before the list
// gives them up (emptied, or another load), so that what must be known of
// them is worked out only when it is needed, or then; a later call replaces
// it, nullptr cancels it.
void avantDeRendre(void (*f)(std::string_view octets));
// Makes octets[debut, debut + taille) the loaded bytes, before the first
// TexteFiche::lu() of a load.
void installer(std::string&& octets, std::size_t debut, std::size_t taille);
// After a load: releases the blocks that it did not use.
void rendreSurplus();
}  // namespace liste

}  // namespace dov
