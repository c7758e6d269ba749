#include "questionnaire/fichiers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>

#include "questionnaire/catalogue.h"
#include "questionnaire/complement.h"
#include "questionnaire/etat.h"
#include "questionnaire/interruption.h"
#include "questionnaire/journal.h"
#include "questionnaire/octets.h"
#include "questionnaire/questions.h"
#include "questionnaire/systeme.h"

namespace dov {

std::string octetsCompte(std::int32_t n) {
    FluxEcriture f;
    f.ecrireNombre(n);
    f.ecrireNul();
    return std::move(f.surDisque());
}

namespace {

// How many answer fields follow an entry whose count is nbReponses.
int champsReponses(std::int32_t nbReponses) {
    return nbReponses > 4 ? 5 : nbReponses > 3 ? 4 : nbReponses > 2 ? 3 : 2;
}

// A text as the file holds it, then its 0x00.
void ecrireChamp(std::string& s, const Texte& t) { octets::ecrireChamp(t.octets(), s); }

void ecrireChamp(std::string& s, const TexteFiche& t) {
    std::string_view surDisque;
    if (!t.commeSurDisque(surDisque)) return ecrireChamp(s, t.texte());
    // Read from a file: no 0x00 can be in it.
    octets::reecrire(surDisque, s);
    s += '\0';
}

void ecrireNombre(std::string& s, std::int32_t n) {
    char t[16];
    const auto r = std::to_chars(t, t + sizeof t, n);
    s.append(t, static_cast<std::size_t>(r.ptr - t));
    s += '\0';
}

// One entry: the head fields of q, then the answer fields, each from the
// text that reponse() hands out in order (nullptr: an empty field).
template <class Fiche, class Reponse>
void ecrireEntree(std::string& s, const Fiche& q, Reponse&& reponse) {
    ecrireChamp(s, q.question);
    ecrireNombre(s, q.nbReponses);
    ecrireNombre(s, q.codeJuste);
    ecrireChamp(s, q.image);
    ecrireChamp(s, q.aide);
    for (int i = 0, n = champsReponses(q.nbReponses); i < n; ++i) {
        if (const auto* t = reponse()) ecrireChamp(s, *t);
        else s += '\0';
    }
}

void ecrireEntree(std::string& s, const Questions& q) {
    const Reponses* r = q.reponses;
    ecrireEntree(s, q, [&r]() -> const TexteFiche* {
        const TexteFiche* t = r ? &r->texte : nullptr;
        if (r) r = r->suivante;
        return t;
    });
}

// When q still holds the entry that the loaded file had, as the loader read
// it (every text a view of that file, one after the other with its 0x00,
// numbers as a save writes them in between, as many answer fields as
// nbReponses asks for): those bytes. Written again (CRs dropped, each LF as
// CR CR CR LF) they are the bytes of q's entry, in one piece.
bool entreeIntacte(const Questions& q, std::string_view& entree) {
    const std::string_view lus = liste::octetsCharges();
    const char* const fin = lus.data() + lus.size();
    std::string_view t;
    if (!q.question.commeSurDisque(t)) return false;
    const char* p = t.data() + t.size();
    char nombres[32];
    char* n = nombres;
    *n++ = '\0';
    n = std::to_chars(n, nombres + 12, q.nbReponses).ptr;
    *n++ = '\0';
    n = std::to_chars(n, nombres + 24, q.codeJuste).ptr;
    *n++ = '\0';
    const std::size_t longueur = static_cast<std::size_t>(n - nombres);
    if (static_cast<std::size_t>(fin - p) < longueur || std::memcmp(p, nombres, longueur) != 0) return false;
    p += longueur;
    // The next text starts at p, and is ended by a 0x00.
    auto suivant = [&](const TexteFiche& champ) {
        std::string_view v;
        if (!champ.commeSurDisque(v) || v.data() != p) return false;
        p = v.data() + v.size();
        if (p == fin || *p != '\0') return false;
        ++p;
        return true;
    };
    if (!suivant(q.image) || !suivant(q.aide)) return false;
    const Reponses* r = q.reponses;
    for (int i = 0, k = champsReponses(q.nbReponses); i < k; ++i, r = r->suivante)
        if (!r || !suivant(r->texte)) return false;
    entree = std::string_view(t.data(), static_cast<std::size_t>(p - t.data()));
    return true;
}

// What the file of the list will hold, about: the bytes of each text and
// room for its line breaks.
std::size_t tailleProbable() {
    std::size_t n = 0;
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q && q->reponses; ++i, q = q->suivante) {
        std::string_view lu;
        auto taille = [&](const TexteFiche& t) { return t.commeSurDisque(lu) ? lu.size() : t.octets().size(); };
        n += taille(q->question) + taille(q->image) + taille(q->aide) + 32;
        const Reponses* r = q->reponses;
        for (int j = 0, k = champsReponses(q->nbReponses); j < k && r; ++j, r = r->suivante) n += taille(r->texte) + 1;
    }
    return n + n / 16;
}

bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The count file's number: 0 when it cannot be read, holds no number or a
// negative one.
std::int32_t lireCompte(const Texte& nomNB) {
    FluxLecture compte(nomNB, kCompteMax);
    const std::int32_t n = compte.ouvert() ? lireNombre(compte) : 0;
    return n < 0 ? 0 : n;
}

}  // namespace

namespace {

// The list's entries as a save writes them, or (pourTout) those bytes as
// "Tout" copies them, read and written again: CRs dropped, each LF as CR LF.
// Returns the number of entries.
template <bool pourTout>
std::int32_t ecrireListe(std::string& tampon, const std::function<void(std::string_view)>& deverser, std::size_t bloc) {
    tampon.clear();
    // Entries that the records hold as the loaded file had them, one after
    // the other in it (the whole file, when nothing changed since the load),
    // are written from its bytes in one piece, up to a block at a time. Read
    // and written again, those bytes are what the file's own bytes become
    // so: no entry needs making.
    const char* debut = nullptr;
    const char* fin = nullptr;
    auto ecrireSuite = [&] {
        if (!debut) return;
        std::string_view suite(debut, static_cast<std::size_t>(fin - debut));
        // A block at a time when the bytes go out as they are made: a field
        // of hundreds of megabytes is never copied whole (each byte's
        // translation stands alone, so the pieces' ends change nothing).
        while (!suite.empty()) {
            const std::size_t n = deverser ? std::min(suite.size(), bloc) : suite.size();
            if constexpr (pourTout) octets::relire(suite.substr(0, n), tampon);
            else octets::reecrire(suite.substr(0, n), tampon);
            suite.remove_prefix(n);
            if (deverser && !suite.empty()) {
                deverser(tampon);
                tampon.clear();
            }
        }
        debut = fin = nullptr;
    };
    std::string entreeFaite;
    // The save's own cursor: courante stays where it is.
    const Questions* q = &premiereQuestion;
    std::int32_t i = 0;
    for (; i < nbQuestions; ++i) {
        if (!q || !q->reponses) break;
        std::string_view entree;
        if (entreeIntacte(*q, entree)) {
            if (entree.data() != fin) ecrireSuite();
            if (!debut) debut = entree.data();
            fin = entree.data() + entree.size();
            if (static_cast<std::size_t>(fin - debut) >= bloc) ecrireSuite();
        } else {
            ecrireSuite();
            if constexpr (pourTout) {
                entreeFaite.clear();
                ecrireEntree(entreeFaite, *q);
                octets::relire(entreeFaite, tampon);
            } else {
                ecrireEntree(tampon, *q);
            }
        }
        q = q->suivante;
        if (deverser && tampon.size() >= bloc) {
            ecrireSuite();
            deverser(tampon);
            tampon.clear();
        }
    }
    ecrireSuite();
    if (deverser && !tampon.empty()) {
        deverser(tampon);
        tampon.clear();
    }
    return i;
}

// Whether a text of the list holds a 0x1A, where a reader of the saved file
// stops: only a text of its own can (a field read from a file ends before).
bool listeAvecSub() {
    std::string_view lu;
    auto sub = [&](const TexteFiche& t) {
        return !t.commeSurDisque(lu) && std::memchr(t.octets().data(), 0x1A, t.octets().size()) != nullptr;
    };
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q && q->reponses; ++i, q = q->suivante) {
        if (sub(q->question) || sub(q->image) || sub(q->aide)) return true;
        for (const Reponses* r = q->reponses; r; r = r->suivante)
            if (sub(r->texte)) return true;
    }
    return false;
}

}  // namespace

void ecrireQuestions(std::string& tampon, const std::function<void(std::string_view)>& deverser, std::size_t bloc) {
    ecrireListe<false>(tampon, deverser, bloc);
}

std::int32_t ecrireQuestionsPourTout(std::string& tampon, const std::function<void(std::string_view)>& deverser,
                                     std::size_t bloc) {
    if (listeAvecSub()) return -1;
    return ecrireListe<true>(tampon, deverser, bloc);
}

std::string octetsQuestions() {
    std::string s;
    s.reserve(tailleProbable());
    ecrireQuestions(s, nullptr);
    return s;
}

LecteurEntrees::LecteurEntrees(const char* debut, const char* fin) : p_(debut), vu_(debut), fin_(fin) {}

// Looks at the next piece of the content: records its 0x00 bytes, and ends
// the content at a 0x1A. False when everything has been looked at.
bool LecteurEntrees::avancer() {
    if (vu_ >= fin_) return false;
    // The 0x00 bytes found and not yet passed stay, at the front.
    while (prochainNul_ < nombreNuls_ && nuls_[prochainNul_] < p_) ++prochainNul_;
    const std::size_t gardes = nombreNuls_ - prochainNul_;
    std::memmove(nuls_, nuls_ + prochainNul_, gardes * sizeof *nuls_);
    nombreNuls_ = gardes;
    prochainNul_ = 0;
    const char* const stop = static_cast<std::size_t>(fin_ - vu_) > kMorceau ? vu_ + kMorceau : fin_;
    const char* q = octets::noterNuls(vu_, stop, nuls_, nombreNuls_);
    // The rest of the piece (and a block holding a 0x1A) byte by byte.
    for (; q < stop; ++q) {
        if (*q == '\x1A') {
            fin_ = q;
            break;
        }
        if (*q == '\0') nuls_[nombreNuls_++] = q;
    }
    vu_ = q;
    return true;
}

bool LecteurEntrees::octetLa() {
    while (p_ >= vu_)
        if (!avancer()) return false;
    return p_ < fin_;
}

void LecteurEntrees::sauterCR() {
    while (octetLa() && *p_ == '\r') ++p_;
}

bool LecteurEntrees::resteLentement() {
    // CRs are not read: a content that holds nothing else has ended.
    sauterCR();
    return octetLa();
}

std::string_view LecteurEntrees::champ(bool* termine) {
    const char* nul = nullptr;
    for (;;) {
        while (prochainNul_ < nombreNuls_ && nuls_[prochainNul_] < p_) ++prochainNul_;
        if (prochainNul_ < nombreNuls_) {
            nul = nuls_[prochainNul_++];
            break;
        }
        if (!avancer()) break;
    }
    const char* const debut = p_ < fin_ ? p_ : fin_;
    const char* const bout = nul && nul < fin_ ? nul : fin_;
    if (termine) *termine = bout < fin_;
    p_ = bout < fin_ ? bout + 1 : fin_;
    return std::string_view(debut, static_cast<std::size_t>(bout - debut));
}

std::int32_t LecteurEntrees::nombre(bool* termine) {
    while (octetLa() && estBlanc(*p_)) ++p_;
    bool negatif = false;
    if (octetLa() && (*p_ == '+' || *p_ == '-')) negatif = *p_++ == '-';
    constexpr std::int64_t kPlafond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t v = 0;
    for (;;) {
        sauterCR();
        if (!octetLa() || *p_ < '0' || *p_ > '9') break;
        v = v * 10 + (*p_++ - '0');
        if (v > kPlafond) v = kPlafond;
    }
    // The byte after the number: the field's 0x00.
    const bool apres = octetLa();
    if (apres) ++p_;
    if (termine) *termine = apres;
    if (negatif) return static_cast<std::int32_t>(-v);
    return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<std::int32_t>(v);
}

namespace {
// A number written as a save writes it: 1 to 9 digits, nothing else.
bool chiffres(const char* p, const char* fin, std::int32_t& v) {
    if (fin - p < 1 || fin - p > 9) return false;
    std::int32_t n = 0;
    for (; p < fin; ++p) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + (*p - '0');
    }
    v = n;
    return true;
}
}  // namespace

bool LecteurEntrees::lireVite(EntreeLue& e) {
    std::size_t i = prochainNul_;
    while (i < nombreNuls_ && nuls_[i] < p_) [[unlikely]] ++i;
    // An entry has at most 10 fields: they are looked for ahead of it.
    if (nombreNuls_ - i < 10 && vu_ < fin_) {
        prochainNul_ = i;
        avancer();
        i = 0;
    }
    const std::size_t trouves = nombreNuls_ - i;
    if (trouves < 7) return false;
    const char* const* n = nuls_ + i;
    if (!chiffres(n[0] + 1, n[1], e.nbReponses) || !chiffres(n[1] + 1, n[2], e.codeJuste)) return false;
    e.nombreReponses = champsReponses(e.nbReponses);
    const std::size_t champs = 5 + static_cast<std::size_t>(e.nombreReponses);
    if (trouves < champs) return false;
    auto entre = [](const char* debut, const char* bout) {
        return std::string_view(debut, static_cast<std::size_t>(bout - debut));
    };
    e.question = entre(p_, n[0]);
    e.image = entre(n[2] + 1, n[3]);
    e.aide = entre(n[3] + 1, n[4]);
    for (int k = 0; k < e.nombreReponses; ++k) e.reponses[k] = entre(n[4 + k] + 1, n[5 + k]);
    e.entiere = true;
    e.ouverts = 0;
    p_ = n[champs - 1] + 1;
    prochainNul_ = i + champs;
    return true;
}

void LecteurEntrees::lire(EntreeLue& e) {
    // Most entries: digits for numbers, every 0x00 already found.
    if (lireVite(e)) return;
    bool termine = false;
    int ouverts = 0;
    auto compter = [&] { ouverts += termine ? 0 : 1; };
    e.question = champ(&termine);
    compter();
    e.nbReponses = nombre(&termine);
    compter();
    e.codeJuste = nombre(&termine);
    compter();
    e.image = champ(&termine);
    compter();
    e.aide = champ(&termine);
    compter();
    e.nombreReponses = champsReponses(e.nbReponses);
    for (int i = 0; i < e.nombreReponses; ++i) {
        e.reponses[i] = champ(&termine);
        compter();
    }
    e.entiere = termine;
    e.ouverts = ouverts;
}

namespace {

Texte messageTropDeQuestions(const Texte& nomQ) {
    return "Le fichier "_t + nomQ + " compte plus de "_t + enDecimal(kQuestionsMax) +
           " questions : ce n'est pas un questionnaire, il n'est pas chargé."_t;
}

Texte messageChampTropLong(const Texte& nomQ) {
    return "Le fichier "_t + nomQ + " a un texte de plus de "_t + enDecimal(static_cast<long long>(kChampMax >> 20)) +
           " Mo : il n'est pas chargé."_t;
}

// What this station loaded, as hashes of the files' bytes as on disk.
struct Empreinte {
    bool connue = false;
    Texte nomNB;
    std::uint64_t compte = 0, questions = 0;
    // The question file's hash is that of the bytes the list keeps, worked
    // out only when a write needs it (or as the list gives them up): a
    // pupil's test, and every load that no write follows, never pays for it.
    bool questionsAuChargement = false;
};

Empreinte& empreinteChargee() {
    static Empreinte e;
    return e;
}

void calculerAuChargement(std::string_view lus) {
    Empreinte& e = empreinteChargee();
    if (!e.questionsAuChargement) return;
    e.questions = systeme::empreinte(lus);
    e.questionsAuChargement = false;
}

void oublierChargee() { empreinteChargee() = Empreinte{}; }

// Whether entry k's files on disk still hold what was loaded (or last
// written); when not, `nouvelle` gets what they hold now. A file that cannot
// be read now (held by another program) tells nothing either way: the write
// that follows says what stops it.
bool memeSurDisque(const Empreinte& e, int k, Empreinte& nouvelle) {
    std::string& tampon = tamponDeLecture();
    std::string_view o;
    const systeme::Lecture c = journal::lireDonnee(nomCompte(k).octets(), kCompteMax, tampon, o);
    const std::uint64_t compte = c == systeme::Lecture::Bonne ? systeme::empreinte(o) : 0;
    const systeme::Lecture q = journal::lireDonnee(nomQuestions(k).octets(), kFichierMax, tampon, o);
    auto lisible = [](systeme::Lecture r) { return r == systeme::Lecture::Bonne || r == systeme::Lecture::Absent; };
    if (!lisible(c) || !lisible(q)) return true;
    const bool lu = q == systeme::Lecture::Bonne;
    // The bytes the list still keeps are compared as they are; otherwise,
    // the hash of what was loaded or written.
    const bool memes = e.questionsAuChargement ? lu && o == liste::octetsCharges()
                                               : (lu ? systeme::empreinte(o) : 0) == e.questions;
    if (memes && compte == e.compte) return true;
    nouvelle = Empreinte{true, nomCompte(k), compte, lu ? systeme::empreinte(o) : 0, false};
    return false;
}

// "Tout" is rebuilt by every save: what was loaded of it is never kept.
bool estTout(const Texte& nomNB) { return nomNB == nomCompte(1); }

}  // namespace

namespace empreinte {

bool inchangee(int k) {
    Empreinte& e = empreinteChargee();
    if (!e.connue || e.nomNB != nomCompte(k)) return true;
    Empreinte disque;
    if (memeSurDisque(e, k, disque)) return true;
    e = disque;
    return false;
}

void noter(const Texte& nomNB, std::uint64_t compte, std::uint64_t questions) {
    Empreinte& e = empreinteChargee();
    e.connue = !estTout(nomNB);
    e.nomNB = nomNB;
    e.compte = compte;
    e.questions = questions;
    e.questionsAuChargement = false;
}

}  // namespace empreinte

void suivreEmpreinte(int ancien, int nouveau) {
    Empreinte& e = empreinteChargee();
    if (e.connue && e.nomNB == nomCompte(ancien)) e.nomNB = nomCompte(nouveau);
    else if (e.connue && e.nomNB == nomCompte(nouveau)) e.nomNB = nomCompte(ancien);
}

namespace {
struct LimitesMontrees {
    std::vector<std::pair<Texte, unsigned>> deja;
};
LimitesMontrees& limitesMontrees() {
    static LimitesMontrees l;
    return l;
}
}  // namespace

void oublierEmpreinte() {
    oublierChargee();
    limitesMontrees().deja.clear();
}

namespace {
Avis chargerUneFois(const Texte& nomNB, const Texte& nomQ, bool* aRefaire);
}  // namespace

Avis chargerQuestionnaire(const Texte& nomNB, const Texte& nomQ) {
    // A reader without the folder's lock loads again when an operation began
    // or ended during its load: never a count of one version and the
    // questions of another.
    for (int fois = 1;; ++fois) {
        bool aRefaire = false;
        Avis a = chargerUneFois(nomNB, nomQ, fois < journal::kLecturesSansVerrou ? &aRefaire : nullptr);
        if (!aRefaire) return a;
    }
}

namespace {
Avis chargerUneFois(const Texte& nomNB, const Texte& nomQ, bool* aRefaire) {
    // What was loaded before goes, its hash never worked out.
    oublierChargee();
    // The former records, nodes and bytes make room for the new ones.
    std::string tampon = liste::viderPourCharger();
    Avis avis;
    Texte refus;
    std::int32_t lues = 0;
    try {
        journal::GardeLecture garde;
        refus = poste::verifierEntree(nomNB);
        const bool suivre = refus.empty() && !estTout(nomNB);
        std::int32_t nombre = 0;
        std::uint64_t empreinteCompte = 0;
        if (refus.empty()) {
            FluxLecture compte(nomNB, kCompteMax, suivre);
            if (compte.ouvert()) nombre = lireNombre(compte);
            else if (!compte.erreur().empty()) avis.push_back(compte.erreur());
            empreinteCompte = compte.empreinte();
        }
        if (nombre < 0) nombre = 0;
        std::string_view surDisque;
        Texte erreur;
        // The question file's bytes as they are on disk: the texts of the
        // records refer to them, and the list keeps them until it is emptied.
        const bool lu = refus.empty() && lireSurDisque(nomQ, kFichierMax, tampon, surDisque, &erreur);
        if (lu) {
            const std::size_t debut = static_cast<std::size_t>(surDisque.data() - tampon.data());
            liste::installer(std::move(tampon), debut, surDisque.size());
            const std::string_view lus = liste::octetsCharges();
            LecteurEntrees lecteur(lus.data(), lus.data() + lus.size());
            EntreeLue e;
            // A field's size in memory, counted only for a field long enough
            // to pass the cap (each byte is held in at most three).
            auto tropLong = [](const TexteFiche& t, std::string_view lu) {
                return lu.size() > kChampMax / 3 && t.size() > kChampMax;
            };
            // Each entry fills the record that creerDerniere() would have
            // linked blank after the previous one, made whole at once; each
            // answer node hangs in the chain as soon as it is made, so that
            // a load cut short finds it to release.
            auto remplir = [&e, &tropLong](Questions& q) {
                q.nbReponses = e.nbReponses;
                q.codeJuste = e.codeJuste;
                q.question = TexteFiche::lu(e.question);
                q.image = TexteFiche::lu(e.image);
                q.aide = TexteFiche::lu(e.aide);
                bool long_ = tropLong(q.question, e.question) || tropLong(q.image, e.image) || tropLong(q.aide, e.aide);
                Reponses** lien = &q.reponses;
                for (int i = 0; i < e.nombreReponses; ++i) {
                    franchirEtape();
                    *lien = new Reponses{TexteFiche::lu(e.reponses[i]), nullptr};
                    long_ = long_ || tropLong((*lien)->texte, e.reponses[i]);
                    lien = &(*lien)->suivante;
                }
                return long_;
            };
            // An entry past the end of the question file makes no record.
            for (; lues < nombre && lecteur.reste(); ++lues) {
                if (lues == kQuestionsMax) {
                    refus = messageTropDeQuestions(nomQ);
                    break;
                }
                lecteur.lire(e);
                Questions* q = &premiereQuestion;
                if (lues > 0) {
                    q = new Questions;
                    derniere->suivante = q;
                    derniere = q;
                }
                if (remplir(*q)) {
                    refus = messageChampTropLong(nomQ);
                    break;
                }
            }
            if (refus.empty() && lues > 0) creerDerniere();
            // The texts kept whole beside the question file, when there are
            // any and they belong to it; what stops them is said to a
            // teacher only.
            if (refus.empty() && lues > 0)
                for (Texte& m : complement::appliquer(nomQ, lus, lues, editionDeverrouillee)) avis.push_back(std::move(m));
        } else if (!erreur.empty()) {
            avis.push_back(erreur);
        }
        if (refus.empty() && suivre) {
            Empreinte& ch = empreinteChargee();
            ch.connue = true;
            ch.nomNB = nomNB;
            ch.compte = empreinteCompte;
            // A question file that could not be read counts as 0.
            ch.questionsAuChargement = lu;
            if (ch.questionsAuChargement) liste::avantDeRendre(&calculerAuChargement);
        }
        if (aRefaire) *aRefaire = garde.aRefaire();
    } catch (const std::bad_alloc&) {
        refus = "La mémoire manque pour charger le fichier "_t + nomQ + " : le questionnaire n'est pas chargé."_t;
    } catch (...) {
        // A load cut short releases what it made: the list is left empty and
        // whole, never half a questionnaire that a save could write over the
        // whole one.
        oublierChargee();
        viderListe();
        throw;
    }
    if (!refus.empty()) {
        oublierChargee();
        viderListe();
        lues = 0;
        avis.push_back(refus);
    }
    nbQuestions = lues;
    courante = derniere;
    liste::rendreSurplus();
    return avis;
}
}  // namespace

std::int32_t passerCommeLeChargeur(const char* debut, const char* fin, std::int32_t nombre, const char** apres,
                                   std::string& correctif, Texte& erreur, const Texte& nomQ) {
    correctif.clear();
    *apres = debut;
    LecteurEntrees lecteur(debut, fin);
    EntreeLue e;
    std::int32_t lues = 0;
    for (; lues < nombre && lecteur.reste(); ++lues) {
        if (lues == kQuestionsMax) {
            erreur = messageTropDeQuestions(nomQ);
            return -1;
        }
        lecteur.lire(e);
        bool tropLong = champTropLong(e.question) || champTropLong(e.image) || champTropLong(e.aide);
        for (int i = 0; i < e.nombreReponses; ++i) tropLong = tropLong || champTropLong(e.reponses[i]);
        if (tropLong) {
            erreur = messageChampTropLong(nomQ);
            return -1;
        }
        // The fields the end of the content leaves without their 0x00, each
        // read by the loader as what is left (then as empty).
        correctif.assign(static_cast<std::size_t>(e.ouverts), '\0');
        *apres = lecteur.position();
    }
    return lues;
}

std::vector<FicheQuestion> lireFiches(const Texte& nomNB, const Texte& nomQ) {
    std::vector<FicheQuestion> fiches;
    const std::int32_t nombre = lireCompte(nomNB);
    std::string tampon;
    std::string_view octets;
    if (!lireSurDisque(nomQ, kFichierMax, tampon, octets)) return fiches;
    LecteurEntrees lecteur(octets.data(), octets.data() + octets.size());
    EntreeLue e;
    // A field beyond the cap is read as empty, as lireTexte reads it.
    auto texte = [](std::string_view lu) { return champTropLong(lu) ? Texte() : texteLu(lu); };
    for (std::int32_t lues = 0; lues < nombre && lues < kQuestionsMax && lecteur.reste(); ++lues) {
        lecteur.lire(e);
        FicheQuestion& q = fiches.emplace_back();
        q.nbReponses = e.nbReponses;
        q.codeJuste = e.codeJuste;
        q.question = texte(e.question);
        q.image = texte(e.image);
        q.aide = texte(e.aide);
        for (int i = 0; i < e.nombreReponses; ++i) q.reponses.push_back(texte(e.reponses[i]));
    }
    // The texts kept whole beside the file, when they belong to it.
    complement::appliquerAuxFiches(nomQ, octets, fiches);
    return fiches;
}

std::string octetsQuestions(const std::vector<FicheQuestion>& fiches) {
    std::string s;
    for (const FicheQuestion& q : fiches) {
        std::size_t i = 0;
        ecrireEntree(s, q, [&]() -> const Texte* { return i < q.reponses.size() ? &q.reponses[i++] : nullptr; });
    }
    return s;
}

std::int32_t passerEntrees(const char* debut, const char* fin, std::int32_t nombre, const char** apres) {
    LecteurEntrees lecteur(debut, fin);
    const char* p = debut;
    std::int32_t passees = 0;
    EntreeLue e;
    while (passees < nombre && lecteur.reste()) {
        lecteur.lire(e);
        if (!e.entiere) break;
        p = lecteur.position();
        ++passees;
    }
    *apres = p;
    return passees;
}

std::int32_t passerEntrees(FluxLecture& f, std::int32_t nombre) {
    const std::string& c = f.contenu();
    const char* apres = nullptr;
    const std::int32_t passees = passerEntrees(c.data() + f.position(), c.data() + c.size(), nombre, &apres);
    f.revenirA(static_cast<std::size_t>(apres - c.data()));
    return passees;
}

namespace {

// The earlier Windows program reads a field into 2000 bytes (each LF held as
// CR CR LF), shuffles at most 499 questions, holds a title in 256 bytes.
constexpr std::size_t kChampAncien = 1999;
constexpr std::int32_t kQuestionsAnciennes = 499;

std::size_t longueurRelue(const TexteFiche& t) {
    // A text read from a file is read back by that program as it is held
    // here: its size in memory, counted without making it. Each byte is
    // held in at most three: only a long text needs counting.
    std::string_view lu;
    if (t.commeSurDisque(lu)) return lu.size() * 3 <= kChampAncien ? lu.size() * 3 : t.size();
    const std::string& o = t.octets();
    if (o.size() * 3 <= kChampAncien) return o.size() * 3;
    const char* const fin = o.data() + o.size();
    return o.size() - octets::compter(o.data(), fin, '\r') + 2 * octets::compter(o.data(), fin, '\n');
}

// Once per questionnaire and set of limits: which ones this save passes.
Texte messageLimites(const Texte& titre) {
    std::size_t champ = 0;
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q && q->reponses; ++i, q = q->suivante) {
        champ = std::max({champ, longueurRelue(q->question), longueurRelue(q->image), longueurRelue(q->aide)});
        const Reponses* r = q->reponses;
        for (int j = 0, n = champsReponses(q->nbReponses); j < n && r; ++j, r = r->suivante)
            champ = std::max(champ, longueurRelue(r->texte));
    }
    const unsigned limites = (nbQuestions > kQuestionsAnciennes ? 1u : 0u) | (champ > kChampAncien ? 2u : 0u) |
                             (titre.size() > kLongueurTitreMax ? 4u : 0u);
    auto& deja = limitesMontrees().deja;
    auto vu = std::find_if(deja.begin(), deja.end(), [&](const auto& p) { return p.first == titre; });
    const unsigned avant = vu == deja.end() ? 0u : vu->second;
    if (vu == deja.end()) deja.emplace_back(titre, limites);
    else vu->second = limites;
    if (limites == 0 || limites == avant) return {};
    std::vector<Texte> quoi;
    if (limites & 1u)
        quoi.push_back(enDecimal(nbQuestions) + " questions (il en mélange 499 au plus)"_t);
    if (limites & 2u)
        quoi.push_back("un texte de "_t + enDecimal(static_cast<long long>(champ)) + " octets (il en lit 1999 au plus)"_t);
    if (limites & 4u)
        quoi.push_back("un titre de "_t + enDecimal(static_cast<long long>(titre.size())) +
                       " caractères (il en lit 255 au plus)"_t);
    Texte liste;
    for (std::size_t i = 0; i < quoi.size(); ++i) liste += (i == 0 ? Texte() : Texte(" ; ")) + quoi[i];
    return "« "_t + titre + " » est enregistré en entier, mais dépasse ce que l'ancien programme Windows sait lire : "_t +
           liste + ". Avec lui, ce questionnaire ne serait lu qu'en partie."_t;
}

// Which questionnaire the earlier program shows with stand-ins.
Texte messageRemplacements(const Texte& titre) {
    return "« "_t + titre +
           " » est enregistré avec tous ses caractères. Certains (comme Ω, π ou √) manquent à l'ancien programme Windows : il montrera à leur place une écriture de remplacement (« Ohm », « pi », « racine de »)."_t;
}

}  // namespace

std::string nomDansSupprimes(const Texte& titre, const std::string& suffixe) {
    // A name any system accepts: no separator, no character Windows refuses,
    // not too long; the title in UTF-8, the way file managers show names.
    std::string t;
    for (char c : titre.enUtf8()) {
        const unsigned char u = static_cast<unsigned char>(c);
        t += (u < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) ? '_' : c;
    }
    while (!t.empty() && (t.back() == ' ' || t.back() == '.')) t.pop_back();
    while (!t.empty() && (t.front() == ' ' || t.front() == '.')) t.erase(t.begin());
    if (t.size() > 120) {
        t.resize(120);
        // Never half of a UTF-8 character.
        while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
        if (!t.empty() && static_cast<unsigned char>(t.back()) >= 0xC0) t.pop_back();
    }
    if (t.empty()) t = "sans titre";
    const std::string base = std::string(journal::kSupprimes) + "/" + t + " (" + systeme::dateLisible() + ") ";
    std::string nom = base + suffixe;
    for (int i = 2; systeme::existe(nom); ++i) nom = base + suffixe + " (" + std::to_string(i) + ")";
    return nom;
}

void garderFichiersTrouves(journal::Operation& op, int k) {
    for (const auto& [nom, suffixe] : {std::pair{nomCompte(k), "dovNB"}, std::pair{nomQuestions(k), "dovQ"},
                                       std::pair{Texte(complement::nom(k)), "dovC"}})
        if (systeme::genre(nom.octets()) == systeme::Genre::Ordinaire)
            op.copier(nomDansSupprimes("sans titre, trouvé sous "_t + nom, suffixe), nom.octets());
}

Avis enregistrerQuestionnaire(bool* fait) {
    if (fait) *fait = false;
    if (nomNB.empty()) return {};
    const Texte pasFait = "rien n'est enregistré"_t;
    journal::GardeEcriture garde;
    if (Avis a = garde.prendre(pasFait); !a.empty()) return a;
    Avis avis;
    const int k0 = questionnaireCourant;
    const Texte titre0 = k0 >= 1 && k0 <= kMaxQuestionnaires && itemsTest[static_cast<std::size_t>(k0 - 1)]
                             ? itemsTest[static_cast<std::size_t>(k0 - 1)]->titre()
                             : Texte();
    const int preparation = poste::preparerEcriture(pasFait, avis);
    if (preparation == -2) return avis;
    if (preparation < 0) {
        // The list stays as it is, and somewhere it can be saved.
        if (questionnaireCourant == 0 && k0 >= 2 && menuTest && nbQuestionnaires < kMaxQuestionnaires) {
            EntreeTest* e = menuTest->creerEntree(titre0);
            ++nbQuestionnaires;
            itemsTest[static_cast<std::size_t>(nbQuestionnaires - 1)] = e;
            menuTest->ajouterEntree(e);
            questionnaireCourant = nbQuestionnaires;
            composerNoms(questionnaireCourant);
            avis.push_back("Vos questions sont toujours là, sous « "_t + titre0 +
                           " », ajouté en fin de menu Test : « Enregistrer sur Disque » les enregistrera comme un nouveau questionnaire."_t);
        } else if (questionnaireCourant != 0) {
            avis.push_back("Vos questions sont toujours là, sous « "_t + titre0 +
                           " » : « Enregistrer sur Disque » une nouvelle fois les enregistrera."_t);
        }
        return avis;
    }
    const int k = questionnaireCourant;
    const Texte titre = k >= 1 ? itemsTest[static_cast<std::size_t>(k - 1)]->titre() : Texte();
    if (k >= 2 && !empreinte::inchangee(k))
        return {"Un autre poste a enregistré « "_t + titre +
                " » depuis que vous l'avez ouvert : rien n'est enregistré, pour ne pas effacer son travail. Vos questions sont toujours là ; « Enregistrer sur Disque » une nouvelle fois remplacera les siennes."_t};

    const CatalogueDisque ecrit = poste::catalogueDuMenu();
    journal::Operation op(pasFait);
    op.ecrire("NbItem", octetsNbItem(ecrit));
    ecrireTitres(op, ecrit);
    std::vector<SourceTout> sources = sourcesDuMenu();
    std::string compte = octetsCompte(nbQuestions);
    const std::uint64_t empreinteCompte = systeme::empreinte(compte);
    complement::Contenu complet;
    systeme::Empreinte empreinteQ;
    bool premiersRemplacements = false;
    if (k >= 2) {
        // A new entry's number may still hold the files of one the earlier
        // program deleted: they are kept, not overwritten unseen.
        const bool nouvelle = poste::catalogueLu() && k > std::min<int>(poste::catalogueConnu().nombre, kMaxQuestionnaires);
        if (nouvelle) garderFichiersTrouves(op, k);
        op.ecrire(nomNB.octets(), std::move(compte), empreinteCompte);
        // The list's bytes go to their staged file as they are made, through
        // one buffer kept from one save to the next; "Tout" then reads them
        // there as it reads every other entry.
        // Texts with characters Windows-1252 lacks are kept whole in the
        // complement, with the fingerprint of the bytes just made, which
        // are hashed as they go only then. Its settings are kept.
        complet.textes = complement::textesDeLaListe();
        // A new entry's number may hold the complement of one the earlier
        // program deleted: kept aside above, never inherited.
        complement::Contenu avant = nouvelle ? complement::Contenu{} : complement::contenuDe(complement::nom(k));
        complet.reglages = std::move(avant.reglages);
        // The teacher is told when the question files first get stand-ins.
        premiersRemplacements = !complet.textes.empty() && avant.textes.empty();
        if (complet.vide()) {
            op.ecrire(nomQ.octets(), [](const journal::Deverser& deverser) {
                static std::string tampon;
                ecrireQuestions(tampon, deverser);
            });
            if (systeme::existe(complement::nom(k))) op.supprimer(complement::nom(k));
        } else {
            op.ecrire(nomQ.octets(), [&empreinteQ](const journal::Deverser& deverser) {
                static std::string tampon;
                empreinteQ = systeme::Empreinte();
                ecrireQuestions(tampon, [&](std::string_view o) {
                    empreinteQ.ajouter(o);
                    deverser(o);
                });
            });
            op.ecrire(complement::nom(k), [&](const journal::Deverser& deverser) {
                complet.aFichier = true;
                complet.taille = empreinteQ.taille();
                complet.empreinte = empreinteQ.valeur();
                deverser(complement::ecrire(complet));
            });
        }
        for (SourceTout& s : sources)
            if (s.numero == k) {
                s.operation = &op;
                s.compte = nbQuestions;
                s.laListe = true;
            }
    }
    Avis avisTout;
    std::int32_t nombreTout = 0;
    complement::Tout completTout = complement::preparerTout(sources);
    etapesTout(op, sources, avisTout, nombreTout, completTout);
    if (Avis e = op.valider(); !e.empty()) return e;
    poste::catalogueEcrit(ecrit);
    if (k >= 2) empreinte::noter(nomNB, empreinteCompte, op.empreinteEcrite(nomQ.octets()));
    if (fait) *fait = true;
    if (k >= 2)
        if (Texte l = messageLimites(titre); !l.empty()) avis.push_back(l);
    if (premiersRemplacements) avis.push_back(messageRemplacements(titre));
    for (Texte& m : avisTout) avis.push_back(std::move(m));
    return avis;
}

}  // namespace dov
