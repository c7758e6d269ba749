/*
 * Keeps one questionnaire in memory as a chain of records whose texts are either heap strings or
 * views into the loaded file's buffer. A load empties the list with viderPourCharger, which hands
 * the old buffer back, then calls installer before any view is made, because views are offsets
 * from baseLus. Records and answer nodes come from two block reserves that share their fill
 * pointers with the inline operator new, so emptying destroys whole blocks instead of following
 * links. Edits fill or unlink records while the chain still ends in a blank one, and verifierListe
 * walks the result to check it.
 */
#include "questionnaire/questions.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_set>

#include "questionnaire/etat.h"
#include "questionnaire/octets.h"

namespace dov {

// ---------------------------------------------------------------------------
// The texts of records

// A record costs 48 bytes and an answer node 16, besides the file's bytes.
static_assert(sizeof(TexteFiche) == 8);
static_assert(sizeof(void*) != 8 || (sizeof(Questions) == 48 && sizeof(Reponses) == 16));

namespace {
// The bytes that views of constants refer to: "V.bmp" and " ".
constexpr const char kConstantes[] = "V.bmp ";
}  // namespace

namespace detail {
// Starts on the constants rather than null, and returns there whenever the list is emptied, so
// octetsCharges gives an empty view over a valid pointer.
const char* baseLus = kConstantes;
std::size_t tailleLus = 0;
}  // namespace detail
using detail::baseLus;
using detail::tailleLus;

namespace {

// Whether the bytes as on disk a and b read as the same text.
bool memeLecture(std::string_view a, std::string_view b) {
    // Skipping CRs on both sides is enough: an LF reads as CR CR LF in either text, so comparing
    // LF with LF gives the same answer. "a\r\nb" and "a\nb" are equal here.
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && a[i] == '\r') ++i;
        while (j < b.size() && b[j] == '\r') ++j;
        // Trailing CRs of both sides are already skipped at this point, so the texts match only if
        // both are used up together.
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (a[i++] != b[j++]) return false;
    }
}

}  // namespace

Texte texteLu(std::string_view o) {
    std::string s;
    // Only a first guess at the capacity: dropped CRs shorten the text and each LF lengthens it by
    // two.
    s.reserve(o.size());
    octets::versMemoire(o, s);
    return Texte(std::move(s));
}

std::string_view TexteFiche::vue() const {
    // The place is a 30-bit offset, not an address. The word of aideVierge, for example, has place
    // 5 and length 1, which is the space after "V.bmp".
    const char* base = (v_ & kConstante) ? kConstantes : baseLus;
    return std::string_view(base + ((v_ >> 2) & 0x3FFFFFFF), static_cast<std::size_t>(v_ >> 32));
}

TexteFiche TexteFiche::horsDuFichier(std::string_view champ) { return TexteFiche(texteLu(champ)); }

// A view of the constants, the empty one included, is copied as its word because the constants
// outlive every load. A view of the loaded file must become a Texte, or the copy would dangle once
// the buffer goes.
TexteFiche::TexteFiche(const TexteFiche& t) {
    if (t.propre()) v_ = mot(new Texte(*t.pointeur()));
    else if (t.v_ & kConstante) v_ = t.v_;
    // The source stays as it is: its Texte is made only if it is read.
    else v_ = mot(new Texte(texteLu(t.vue())));
}

TexteFiche& TexteFiche::operator=(const TexteFiche& t) {
    // The copy is complete before the move releases the old text, so a failed allocation leaves
    // this field as it was.
    if (this != &t) *this = TexteFiche(t);
    return *this;
}

TexteFiche& TexteFiche::operator=(const Texte& t) {
    if (propre()) *pointeur() = t;
    else v_ = mot(new Texte(t));
    return *this;
}

TexteFiche& TexteFiche::operator=(Texte&& t) {
    if (propre()) *pointeur() = std::move(t);
    else v_ = mot(new Texte(std::move(t)));
    return *this;
}

const Texte& TexteFiche::faireTexte() const {
    const std::string_view o = vue();
    // An empty view stays a view and shares one static Texte, so reading blank fields allocates
    // nothing.
    if (o.empty()) {
        static const Texte vide;
        return vide;
    }
    Texte* t = new Texte(texteLu(o));
    v_ = mot(t);
    return *t;
}

Texte TexteFiche::valeur() const { return propre() ? *pointeur() : texteLu(vue()); }

Texte& TexteFiche::modifiable() {
    // The word is replaced only after the Texte has been built from it, since vue() reads that
    // same word.
    if (!propre()) v_ = mot(new Texte(texteLu(vue())));
    return *pointeur();
}

std::size_t TexteFiche::size() const {
    if (propre()) return pointeur()->size();
    const std::string_view o = vue();
    const char* const fin = o.data() + o.size();
    // Computes the length of the in-memory form without building it. "a\r\nb" has 4 bytes, less 1
    // CR, plus 2 for the LF: 5, the length of "a\r\r\nb".
    return o.size() - octets::compter(o.data(), fin, '\r') + 2 * octets::compter(o.data(), fin, '\n');
}

bool TexteFiche::empty() const {
    if (propre()) return pointeur()->empty();
    for (char c : vue())
        if (c != '\r') return false;
    return true;
}

bool TexteFiche::vaut(std::string_view m) const {
    if (propre()) return pointeur()->octets() == m;
    // j never passes m.size(), as compare requires. A tail of m shorter than three bytes simply
    // compares unequal to CR CR LF.
    std::size_t j = 0;
    for (char c : vue()) {
        if (c == '\r') continue;
        if (c == '\n') {
            if (m.compare(j, 3, "\r\r\n") != 0) return false;
            j += 3;
        } else {
            if (j == m.size() || m[j] != c) return false;
            ++j;
        }
    }
    return j == m.size();
}

bool operator==(const TexteFiche& a, const TexteFiche& b) {
    // Two views compare as raw bytes and two Textes by their own rule. In the mixed case a Texte
    // with a whole form cannot equal a view, which never has one.
    if (!a.propre() && !b.propre()) return memeLecture(a.vue(), b.vue());
    if (a.propre() && b.propre()) return *a.pointeur() == *b.pointeur();
    if (a.propre()) return !a.pointeur()->complet() && b.vaut(a.pointeur()->octets());
    return !b.pointeur()->complet() && a.vaut(b.pointeur()->octets());
}

// ---------------------------------------------------------------------------
// Where records and answer nodes live

namespace {

// Blocks of objects of one kind, kept from one list to the next, filled in
// order through a Tas (the inline part of new). A slot given back holds a
// blank object whose `suivante` links the free slots, so that every slot
// handed out holds an object, which emptying the list destroys: no walk along
// a chain, which a shuffle has scattered.
template <class T, std::size_t N>
class Reserve {
public:
    explicit Reserve(detail::Tas& tas) : tas_(tas) {}
    // When the block being filled is full.
    void* prendre() {
        // Returned slots are reused only once the current block is full, since new comes here only
        // then. The blank object in the slot owns no text, so constructing over it leaks nothing.
        if (libres_) {
            T* t = libres_;
            libres_ = t->suivante;
            return t;
        }
        // A null fin means that no block is in use, so filling restarts at block 0 whatever actif_
        // still says. Blocks kept from an earlier list are used before a new one is allocated.
        const std::size_t suivant = tas_.fin ? actif_ + 1 : 0;
        if (suivant == blocs_.size()) blocs_.emplace_back(new Bloc);
        actif_ = suivant;
        unsigned char* const debut = blocs_[actif_]->octets;
        // The first slot goes to the caller, so inline filling starts at the second.
        tas_.prochaine = debut + sizeof(T);
        tas_.fin = debut + N * sizeof(T);
        return debut;
    }
    void rendre(void* p) noexcept {
        // delete has already run the destructor; a fresh blank object keeps the slot valid for
        // detruireTout, which destroys each slot handed out.
        T* t = ::new (p) T;
        t->suivante = libres_;
        libres_ = t;
    }
    void detruireTout() noexcept {
        if (tas_.fin) {
            // Blocks before actif_ are full, and the active one is filled up to prochaine. The
            // blocks themselves stay allocated for the next list.
            for (std::size_t b = 0; b <= actif_; ++b) {
                unsigned char* const debut = blocs_[b]->octets;
                unsigned char* const bout = b == actif_ ? tas_.prochaine : debut + N * sizeof(T);
                for (unsigned char* o = debut; o < bout; o += sizeof(T)) std::launder(reinterpret_cast<T*>(o))->~T();
            }
        }
        tas_ = detail::Tas{};
        libres_ = nullptr;
    }
    // Keeps only the blocks that hold objects.
    void rendreSurplus() { blocs_.resize(tas_.fin ? actif_ + 1 : 0); }

private:
    struct Bloc {
        alignas(T) unsigned char octets[N * sizeof(T)];
    };
    // The same object that the inline operator new advances, so both sides agree on where filling
    // stands.
    detail::Tas& tas_;
    std::vector<std::unique_ptr<Bloc>> blocs_;
    std::size_t actif_ = 0;
    T* libres_ = nullptr;
};

// About 48 KiB and 64 KiB a block. Made once and never destroyed: what the
// list holds at exit stays reachable, as the list itself does.
Reserve<Questions, 1024>& fiches() {
    static Reserve<Questions, 1024>& r = *new Reserve<Questions, 1024>(detail::tasFiches);
    return r;
}
Reserve<Reponses, 4096>& noeuds() {
    static Reserve<Reponses, 4096>& r = *new Reserve<Reponses, 4096>(detail::tasNoeuds);
    return r;
}

// A question holds at most five answers.
constexpr std::size_t kReponsesMax = 5;

}  // namespace

namespace detail {
// Both pointers start null and therefore equal, which sends the first new to the reserve.
Tas tasFiches, tasNoeuds;
void* ficheHorsTas() { return fiches().prendre(); }
void* noeudHorsTas() { return noeuds().prendre(); }
}  // namespace detail

void Questions::operator delete(void* p) noexcept {
    if (p) fiches().rendre(p);
}
void Reponses::operator delete(void* p) noexcept {
    if (p) noeuds().rendre(p);
}

// The head lies outside the blocks: detruireTout does not reach it, so viderEnGardant blanks it
// separately.
Questions premiereQuestion{0, 0, {}, nullptr, TexteFiche::imageVierge(), TexteFiche::aideVierge(), nullptr};
Questions* derniere = &premiereQuestion;
Questions* courante = &premiereQuestion;
std::int32_t nbQuestions = 0;

// Drops the answer pointer without releasing the chain, so the nodes must already be released or
// belong to no one else's care but the caller's.
void rendreVierge(Questions& q) {
    q.nbReponses = 0;
    q.codeJuste = 0;
    q.question = TexteFiche();
    q.reponses = nullptr;
    q.image = TexteFiche::imageVierge();
    q.aide = TexteFiche::aideVierge();
    q.suivante = nullptr;
}

void libererChaine(Reponses* r, std::int32_t nombre) {
    // The nodes the count promises, then any that a question shortened by a
    // modification still holds after them.
    for (std::int32_t i = 0; i < nombre && r; ++i) {
        // Read before the delete, because rendre reuses suivante to link the free slots.
        Reponses* suivante = r->suivante;
        delete r;
        r = suivante;
    }
    while (r) {
        Reponses* suivante = r->suivante;
        delete r;
        r = suivante;
    }
}

namespace {
void libererQuestion(Questions* q) {
    libererChaine(q->reponses, q->nbReponses);
    delete q;
}

void viderEnGardant() {
    fiches().detruireTout();
    noeuds().detruireTout();
    rendreVierge(premiereQuestion);
    nbQuestions = 0;
    derniere = &premiereQuestion;
    courante = &premiereQuestion;
}
}  // namespace

namespace {
// The buffer that the loaded bytes are in.
std::string& tamponLus() {
    static std::string& t = *new std::string;
    return t;
}
}  // namespace

namespace {
void (*avantDeRendreLus)(std::string_view) = nullptr;

void rendreLus() {
    // Cleared before the call, so the function runs once per request and may itself register
    // another.
    if (void (*f)(std::string_view) = avantDeRendreLus) {
        avantDeRendreLus = nullptr;
        f(std::string_view(baseLus, tailleLus));
    }
}
}  // namespace

namespace liste {

std::string_view octetsCharges() { return std::string_view(baseLus, tailleLus); }

void avantDeRendre(void (*f)(std::string_view octets)) { avantDeRendreLus = f; }

std::string viderPourCharger() {
    // Must come first: the callback reads the loaded bytes, which are still in place here.
    rendreLus();
    viderEnGardant();
    baseLus = kConstantes;
    tailleLus = 0;
    return std::move(tamponLus());
}

void installer(std::string&& octets, std::size_t debut, std::size_t taille) {
    tamponLus() = std::move(octets);
    // Taken after the move, since a short string's bytes can change address when it is moved.
    baseLus = tamponLus().data() + debut;
    tailleLus = taille;
}

void rendreSurplus() {
    fiches().rendreSurplus();
    noeuds().rendreSurplus();
}

}  // namespace liste

void viderListe() {
    rendreLus();
    viderEnGardant();
    // After viderEnGardant no block is in use, so this releases all of them; a load calls it later
    // to keep those it filled.
    liste::rendreSurplus();
    baseLus = kConstantes;
    tailleLus = 0;
    std::string().swap(tamponLus());
}

void creerDerniere() {
    Questions* q = new Questions;
    rendreVierge(*q);
    derniere->suivante = q;
    derniere = q;
}

Reponses* creerChaine(const std::vector<Texte>& textes) {
    Reponses* tete = nullptr;
    // lien points at the link to fill next, first tete and then each node's suivante, so the head
    // needs no special case. An empty list gives nullptr.
    Reponses** lien = &tete;
    for (const Texte& t : textes) {
        *lien = new Reponses{t, nullptr};
        lien = &(*lien)->suivante;
    }
    return tete;
}

Reponses* reponse(const Questions& q, int i) {
    Reponses* r = q.reponses;
    for (int k = 1; k < i && r; ++k) r = r->suivante;
    return i >= 1 ? r : nullptr;
}

int longueurChaine(const Reponses* r) {
    int n = 0;
    for (; r; r = r->suivante) ++n;
    return n;
}

void ajouterQuestion(std::int32_t codeJuste, const Texte& question, const Texte& image,
                     const Texte& aide, const std::vector<Texte>& reponses) {
    // A real record always has at least two answer nodes, and at most five.
    std::vector<Texte> textes(reponses.begin(),
                              reponses.begin() + static_cast<std::ptrdiff_t>(std::min(reponses.size(), kReponsesMax)));
    while (textes.size() < 2) textes.emplace_back();
    Questions& q = *derniere;
    // Counts the answers given, not the padding: one answer gives nbReponses 1 with two nodes, and
    // six give 5 with five nodes.
    q.nbReponses = static_cast<std::int32_t>(std::min(reponses.size(), kReponsesMax));
    q.codeJuste = codeJuste;
    q.question = question;
    q.image = image;
    q.aide = aide;
    q.reponses = creerChaine(textes);
    creerDerniere();
    ++nbQuestions;
    listeModifiee = true;
}

void retirerQuestion(Questions* precedente) {
    if (!precedente) return;
    Questions* q = precedente->suivante;
    // The blank trailing record is never removed.
    if (!q || q == derniere) return;
    // courante is not adjusted, so a caller must move it first if it refers to the removed record.
    precedente->suivante = q->suivante;
    libererQuestion(q);
    --nbQuestions;
    listeModifiee = true;
}

// Each decimal digit is one answer, lowest first. Under key 1010, 1010 % 100 = 10 makes answer 2
// right and 1010 % 10000 = 1010 makes answer 4 right; the others are wrong.
bool reponseJuste(std::int32_t codeJuste, int i) {
    switch (i) {
        case 1: return codeJuste % 10 != 0;
        case 2: return codeJuste % 100 >= 10;
        case 3: return codeJuste % 1000 >= 100;
        case 4: return codeJuste % 10000 >= 1000;
        case 5: return codeJuste >= 10000;
        default: return false;
    }
}

// The inverse of reponseJuste: ticks 1 and 3 give 1 + 100 = 101.
std::int32_t codeDesCases(const bool coches[5]) {
    static constexpr std::int32_t kPoids[5] = {1, 10, 100, 1000, 10000};
    std::int32_t code = 0;
    for (int i = 0; i < 5; ++i)
        if (coches[i]) code += kPoids[i];
    return code;
}

namespace {
std::string estVierge(const Questions& q) {
    if (q.nbReponses != 0) return "nbReponses n'est pas 0";
    if (q.codeJuste != 0) return "codeJuste n'est pas 0";
    if (!q.question.empty()) return "la question n'est pas vide";
    if (q.reponses) return "il a des réponses";
    if (!(q.image == "V.bmp")) return "l'image n'est pas V.bmp";
    if (!(q.aide == " ")) return "l'aide n'est pas \" \"";
    if (q.suivante) return "il a un successeur";
    return {};
}
}  // namespace

std::string verifierListe() {
    if (nbQuestions < 0) return "nbQuestions est négatif (" + std::to_string(nbQuestions) + ")";
    std::unordered_set<const Questions*> fiches;
    std::unordered_set<const Reponses*> noeuds;
    const Questions* q = &premiereQuestion;
    // Bounded walk: nbQuestions real records, then the blank trailing record.
    for (std::int32_t i = 1; i <= nbQuestions; ++i) {
        const std::string ici = "fiche " + std::to_string(i) + " : ";
        if (!q) return ici + "la chaîne finit avant nbQuestions fiches";
        if (q == &copiePremiere) return ici + "copiePremiere est dans la liste";
        // Seeing a record twice means a loop; the answer nodes share one set across all records,
        // so a node in two chains is caught too.
        if (!fiches.insert(q).second) return ici + "la chaîne boucle";
        if (q == derniere) return ici + "derniere est atteinte avant nbQuestions fiches";
        int n = 0;
        for (const Reponses* r = q->reponses; r; r = r->suivante) {
            if (!noeuds.insert(r).second) return ici + "un nœud de réponse est partagé ou la chaîne de réponses boucle";
            ++n;
        }
        if (n < 2) return ici + "moins de deux réponses";
        // The count is compared with the nodes only when it is 2 to 5. Extra nodes are accepted,
        // as a shortened question may keep them.
        if (q->nbReponses >= 2 && q->nbReponses <= 5 && n < q->nbReponses)
            return ici + "moins de nœuds que nbReponses";
        q = q->suivante;
    }
    if (!q) return "la chaîne finit sans fiche vierge";
    if (q != derniere) return "la fiche après les nbQuestions fiches n'est pas derniere";
    if (fiches.count(q)) return "la chaîne boucle";
    if (q == &copiePremiere) return "copiePremiere est dans la liste";
    const std::string v = estVierge(*q);
    if (!v.empty()) return "la fiche vierge finale : " + v;
    return {};
}

}  // namespace dov
