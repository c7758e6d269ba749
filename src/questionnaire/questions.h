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
// bytes in the loaded file, kept whole by the list (each line break there is
// a lone LF): nothing is copied at load time. The Texte of the field, each
// LF as CR CR LF, is made the first time the field is read as a Texte (shown
// or edited) and kept from then on; a text assigned to the field is held
// whole, as a Texte.
class TexteFiche {
public:
    TexteFiche() noexcept = default;
    TexteFiche(const Texte& t) : texte_(new Texte(t)), propre_(true), constant_(false) {}
    TexteFiche(Texte&& t) : texte_(new Texte(std::move(t))), propre_(true), constant_(false) {}
    template <class T>
        requires(std::constructible_from<Texte, T> && !std::same_as<std::remove_cvref_t<T>, Texte> &&
                 !std::same_as<std::remove_cvref_t<T>, TexteFiche>)
    explicit TexteFiche(T&& t) : TexteFiche(Texte(std::forward<T>(t))) {}

    // A field of a loaded question file, as read (no CR, no 0x00). The bytes
    // must outlive the record: the list keeps them until it is emptied.
    static TexteFiche lu(std::string_view champ);
    // Bytes that live for the whole run and hold no LF ("V.bmp", " ").
    static TexteFiche constant(std::string_view octets) noexcept {
        return TexteFiche(octets.data(), static_cast<std::uint32_t>(octets.size()));
    }

    // A copy is a value of its own: it never refers to the loaded file,
    // which goes when the list is emptied. A move takes the bytes over.
    TexteFiche(const TexteFiche& t);
    TexteFiche(TexteFiche&& t) noexcept;
    TexteFiche& operator=(const TexteFiche& t);
    TexteFiche& operator=(TexteFiche&& t) noexcept;
    ~TexteFiche() {
        if (propre_) delete texte_;
    }

    TexteFiche& operator=(const Texte& t);
    TexteFiche& operator=(Texte&& t);
    template <class T>
        requires(std::constructible_from<Texte, T> && !std::same_as<std::remove_cvref_t<T>, Texte> &&
                 !std::same_as<std::remove_cvref_t<T>, TexteFiche>)
    TexteFiche& operator=(T&& t) {
        return *this = Texte(std::forward<T>(t));
    }

    // The Texte it stands for.
    const Texte& texte() const;
    operator const Texte&() const { return texte(); }

    // What a Texte offers, with the same meaning.
    std::size_t size() const;
    std::size_t Length() const { return size(); }
    bool empty() const { return propre_ ? texte_->empty() : longueur_ == 0; }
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
    friend bool operator==(const TexteFiche& a, const Texte& b) { return a.vaut(b.octets()); }
    friend bool operator==(const TexteFiche& a, const char* b) { return a.vaut(b ? b : ""); }

    // The field's bytes as read from the file (each line break a lone LF)
    // while the record still refers to them, so that a writer copies them
    // without making the Texte; false once the field holds a Texte.
    bool commeLu(std::string_view& lu) const {
        if (propre_) return false;
        lu = std::string_view(vue_, longueur_);
        return true;
    }

private:
    TexteFiche(const char* vue, std::uint32_t longueur) noexcept : vue_(vue), longueur_(longueur) {}
    // Holds the Texte from now on and gives it for changing.
    Texte& modifiable();
    bool vaut(std::string_view enMemoire) const;

    // Either a view of longueur_ bytes, of the loaded file or of a constant
    // (each LF standing for CR CR LF), or a Texte of its own.
    union {
        mutable const char* vue_ = "";
        mutable Texte* texte_;
    };
    std::uint32_t longueur_ = 0;
    mutable bool propre_ = false;
    // A view of bytes that live for the whole run: copies share it.
    bool constant_ = true;
};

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
// after it (nbQuestions grows by 1).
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

// The loaded question file's bytes (as read, translated) that the records
// refer to. A load puts its bytes here, and takes back the buffer of the
// previous ones to read into (so that it is neither allocated nor cleared
// again); viderListe() releases them.
namespace liste {
std::string& octetsCharges();
// Empties the list as viderListe() does, but keeps the blocks of records and
// nodes, and hands over the loaded bytes' buffer, for a load to come.
std::string viderPourCharger();
// After a load: releases the blocks that it did not use.
void rendreSurplus();
}  // namespace liste

}  // namespace dov
