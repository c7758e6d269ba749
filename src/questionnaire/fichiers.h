#pragma once
// The questionnaire files: a count file ("dovNB" + k) holding the number of
// questions and a question file ("dovQ" + k) holding the questions in list
// order, each field ended by 0x00.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/flux.h"

namespace dov {

// The count file's bytes for n questions: decimal digits and 0x00.
std::string octetsCompte(std::int32_t n);
// The question file's bytes for the list: walks it from premiereQuestion with
// its own cursor, nbQuestions turns, stopping at a record without answers.
std::string octetsQuestions();
// The same bytes through `tampon`, a buffer that the caller keeps from one
// save to the next: each time it holds `bloc` bytes or more, and at the end,
// `deverser` receives them and the buffer is emptied for the next ones.
void ecrireQuestions(std::string& tampon, const std::function<void(std::string_view)>& deverser,
                     std::size_t bloc = std::size_t{1} << 16);

// One entry of a question file as the loader reads it: the texts as they
// stand in the file's bytes (see LecteurEntrees), the two numbers (see
// lireNombre), and as many answer fields as nbReponses asks for (2 to 5). A
// field that the end of the content cuts short holds what is left, and the
// following ones are empty.
struct EntreeLue {
    std::string_view question, image, aide;
    std::int32_t nbReponses = 0;
    std::int32_t codeJuste = 0;
    int nombreReponses = 0;
    std::string_view reponses[5];
    // The last answer field was ended by its 0x00.
    bool entiere = false;
};

// Reads the entries of a question file one after the other, as the loader
// does (lireTexte for the texts, lireNombre for the numbers), from the
// file's bytes as they are on disk or from a content already translated.
// On disk bytes, the content ends at the first 0x1A and every CR is left out
// of what is read: a number reads through them, and the texts hold them,
// for whoever uses a text to drop them (TexteFiche does, and so does
// texteLu in questions.h). One pass over the bytes, a few kilobytes ahead of the entry
// being read, finds where each field ends.
class LecteurEntrees {
public:
    LecteurEntrees(const char* debut, const char* fin);
    LecteurEntrees(const LecteurEntrees&) = delete;
    LecteurEntrees& operator=(const LecteurEntrees&) = delete;
    // Something is left to read (an entry starts there).
    bool reste() { return (p_ < vu_ && *p_ != '\r') || resteLentement(); }
    void lire(EntreeLue& e);
    // Where the next entry starts.
    const char* position() const { return p_; }

private:
    static constexpr std::size_t kMorceau = 1024;
    bool avancer();
    bool resteLentement();
    bool lireVite(EntreeLue& e);
    bool octetLa();
    void sauterCR();
    std::string_view champ(bool* termine = nullptr);
    std::int32_t nombre();

    const char* p_;
    // Bytes before vu_ have been looked at; the content ends at fin_ (the
    // first 0x1A once it is seen).
    const char* vu_;
    const char* fin_;
    // The places of the 0x00 bytes found and not yet passed, in order: at
    // most those of an entry (10) kept from one piece to the next.
    const char* nuls_[kMorceau + 16];
    std::size_t nombreNuls_ = 0;
    std::size_t prochainNul_ = 0;
};

// Loads the two files into the list (viderListe first). A count file that
// cannot be opened, is negative or holds no number gives 0; no record is
// made for an entry past the end of the question file, so nbQuestions is
// the number of entries actually read. derniere and courante end on the
// blank trailing record.
void chargerQuestionnaire(const Texte& nomNB, const Texte& nomQ);

// One entry of a question file as a plain value, outside the list: for the
// code that reads or writes a questionnaire other than the one loaded.
struct FicheQuestion {
    std::int32_t nbReponses = 0;
    std::int32_t codeJuste = 0;
    Texte question;
    Texte image;
    Texte aide;
    // The answer fields the entry holds (2 to 5).
    std::vector<Texte> reponses;
    friend bool operator==(const FicheQuestion&, const FicheQuestion&) = default;
};

// Reads the two files as chargerQuestionnaire() does, into values; the list
// in memory is not touched.
std::vector<FicheQuestion> lireFiches(const Texte& nomNB, const Texte& nomQ);
// The question file's bytes for these entries, as a save writes them.
std::string octetsQuestions(const std::vector<FicheQuestion>& fiches);

// Moves f past at most `nombre` whole entries, as the loader would read
// them, and returns how many it passed; f stops after the last whole one.
std::int32_t passerEntrees(FluxLecture& f, std::int32_t nombre);
// The same over a question file's bytes as they are on disk (or already
// translated) from debut: *apres is where the last whole entry passed ends.
std::int32_t passerEntrees(const char* debut, const char* fin, std::int32_t nombre, const char** apres);

// The disk part of "Enregistrer sur Disque": "NbItem", "Item", the count
// file nomNB and the question file nomQ written as one group (either all
// new or all as before). Nothing is written when nomNB is empty. The
// combined questionnaire is rebuilt afterwards by reconstruireTout().
Avis enregistrerQuestionnaire();

}  // namespace dov
