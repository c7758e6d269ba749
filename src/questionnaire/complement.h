#pragma once
// The questionnaire's complement file, "dovC<k>" beside "dovNB<k>" and
// "dovQ<k>": what this program keeps of a questionnaire beyond what the
// earlier Windows program reads. The earlier program never opens it; it
// exists only when there is something to keep, so a folder whose texts all
// fit Windows-1252 holds exactly the earlier program's files.
//
// It holds, for each text of the questionnaire (question, help, answers)
// that has characters Windows-1252 lacks, that text whole, the question file
// holding its stand-ins (Texte, repli). These belong to the question file as
// it was written with them: the complement names it by its size and hash,
// and is applied only to that very file. A question file changed since (by
// the earlier program, by hand) keeps its own texts, and the teacher is told.
//
// The format, UTF-8, one record a line (LF), each beginning with its keyword:
//
//   DOV complément 1
//   reglage <clé> <valeur>            (the questionnaire's own settings, which
//                                      outlive a change of its question file)
//   fichier <taille> <empreinte>      (the question file the lines below
//                                      belong to: its size in bytes, its hash
//                                      in 16 hex digits, systeme::empreinte)
//   texte <n> <champ> <texte>         (question n, from 1, its field
//                                      "question", "aide" or "reponse1" to
//                                      "reponse5", in increasing order)
//   fin
//
// A text holds no CR (line breaks are LF, as the question file reads them)
// and is escaped: "\\" for a backslash, "\n" for a line break, "\xHH" for any
// other control character. Per-question lines (flags) would follow the
// "fichier" line and share its fate; "reglage" lines come before it. A line
// whose keyword is unknown is skipped, so that a later version's additions
// do not make the file unreadable; anything else malformed, a file cut
// before "fin", or one that is not UTF-8 is not used at all.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/catalogue.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/flux.h"
#include "questionnaire/systeme.h"

namespace dov {

struct Questions;

namespace complement {

// At most this size: a complement holds at most every text of its
// questionnaire, and those at most a few times over.
inline constexpr std::size_t kComplementMax = std::size_t{64} << 20;

// "dovC<k>".
std::string nom(int k);
// The complement of the question file named so ("dovQ<k>" -> "dovC<k>"),
// empty for any other name.
std::string nomPour(const Texte& nomQ);

enum class Champ : std::uint8_t { Question, Aide, Reponse1, Reponse2, Reponse3, Reponse4, Reponse5 };

struct TexteComplet {
    std::int32_t question = 0;  // from 1
    Champ champ = Champ::Question;
    std::string utf8;  // without CR, line breaks as LF
    friend bool operator==(const TexteComplet&, const TexteComplet&) = default;
};

struct Contenu {
    // Each "reglage" line after its keyword, as read (kept by every write).
    std::vector<std::string> reglages;
    bool aFichier = false;
    std::uint64_t taille = 0, empreinte = 0;
    std::vector<TexteComplet> textes;
    bool vide() const { return reglages.empty() && textes.empty(); }
    friend bool operator==(const Contenu&, const Contenu&) = default;
};

// The bytes of a complement.
std::string ecrire(const Contenu& c);
// Reads a complement's bytes: false when they are not one (pourquoi then
// says what, in French, for a message).
bool lire(std::string_view octets, Contenu& c, Texte& pourquoi);

// The question file's fingerprint: its size and hash.
struct Empreinte {
    std::uint64_t taille = 0, empreinte = 0;
};
Empreinte empreinteDe(std::string_view questions);
bool correspond(const Contenu& c, const Empreinte& e);

// The whole texts of the list (premiereQuestion on, nbQuestions records),
// each with its place.
std::vector<TexteComplet> textesDeLaListe();
// Of entries given as values (an import).
std::vector<TexteComplet> textesDesFiches(const std::vector<FicheQuestion>& fiches);
// Whether any text of the list has a whole form.
bool listeAUnComplet();

// The in-memory bytes of field `champ` of record q as its whole form must
// give them: nullptr when the record has no such field.
const Texte* texteDuChamp(const Questions& q, Champ champ);

// After a load: applies the complement of nomQ, read as the catalogue stands,
// to the list just loaded from `questions` (the question file's bytes as on
// disk), `nombre` records. A complement that is not there costs one failed open. One that
// cannot be read, is damaged, or belongs to another question file is not
// applied to any question, and the message says so, once per file and
// content in a run; `dire` false (a pupil's test) keeps it silent.
Avis appliquer(const Texte& nomQ, std::string_view questions, std::int32_t nombre, bool dire);

// What "dovC<k>" holds now (nothing when it is not there or cannot be
// read): a write of the complement keeps its settings.
Contenu contenuDe(const std::string& nomC);

// "Tout"'s complement, made from its entries' as "Tout" is rebuilt: each
// entry's texts at their places in "dovQ1", for the entries whose complement
// belongs to the question file copied.
struct Tout {
    // Set before the operation: whether source i may have a complement (one
    // look at the folder each), and what the list and new entries hold.
    std::vector<char> sourcesAvec;
    // Filled as "dovQ1" is made.
    systeme::Empreinte empreinteQuestions;
    Contenu contenu;
    // Whether a complement for "Tout" is to be written.
    bool actif() const;
    // While construireTout copies source i: its `lues` questions, after
    // `avant` others; `questions` the bytes of its question file as read
    // (empty for the list).
    void ajouter(std::size_t i, const SourceTout& s, std::string_view questions, std::int32_t avant, std::int32_t lues);
};
// The sources of "Tout" that may have a complement: the list being saved
// when one of its texts has a whole form, a new entry whose complement the
// operation stages, any other whose "dovC<k>" is there.
Tout preparerTout(const std::vector<SourceTout>& sources);

// The titles' complement, "ItemC" beside "Item", in the same format with
// one line "titre <k> <texte>" for each entry k (from 2) whose title has
// characters Windows-1252 lacks; "Item" holds their stand-ins. Written with
// "Item" by every operation, only when a title needs it.
inline constexpr const char* kTitres = "ItemC";
// Its bytes for these titles (entries 2 on); empty when none needs it.
std::string ecrireTitres(const std::vector<Texte>& titres);
// Gives each title of `titres` (entries 2 on, as "Item" holds them) its whole
// form from these bytes, where its stand-ins are exactly what "Item" holds;
// a damaged file, or a title "Item" no longer holds (the earlier program
// changed the catalogue), changes nothing.
void appliquerTitres(std::string_view octets, std::vector<Texte>& titres);

// The same for entries read as values (lireFiches, for the exports of
// questionnaires not loaded), silently: entries left with their own texts
// when the complement is not theirs.
void appliquerAuxFiches(const Texte& nomQ, std::string_view questions, std::vector<FicheQuestion>& fiches);

// Forgets which messages were given (tests).
void oublierMessages();

}  // namespace complement
}  // namespace dov
