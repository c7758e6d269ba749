#include "questionnaire/flux.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "questionnaire/interruption.h"
#include "questionnaire/octets.h"
#include "questionnaire/plateforme.h"

namespace dov {

namespace fs = std::filesystem;

namespace {

fs::path chemin(const Texte& nom) { return cheminFichier(nom); }

// Read translation in place.
void traduireEnPlace(std::string& s) { s.resize(octets::traduireLecture(s.data(), s.data(), s.size())); }

bool estBlanc(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

FluxLecture::FluxLecture(const Texte& nom) : FluxLecture(nom, std::string()) {}

bool lireSurDisque(const Texte& nom, std::string& octets, std::size_t* debutLu, std::size_t* tailleLue) {
    franchirEtape();
    *debutLu = 0;
    *tailleLue = 0;
    const fs::path p = chemin(nom);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return false;
    std::FILE* f = ouvrirEnLecture(p);
    if (!f) return false;
    // The whole file in a few large reads, no stdio buffer in between.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::uintmax_t taille = fs::file_size(p, ec);
    if (ec || taille > (std::uintmax_t{1} << 40)) taille = 0;
    // A buffer given back keeps its size: growing it clears only the bytes
    // it did not have.
    const std::size_t capacite = static_cast<std::size_t>(taille) + 1 + 64;
    if (octets.size() < capacite) octets.resize(capacite);
    // From a 64-byte boundary: the system's copy into memory that starts in
    // the first half of a cache line is several times slower on some
    // processors (AMD Zen), and a large allocation starts 16 bytes past one.
    const std::size_t debut =
        static_cast<std::size_t>((64 - reinterpret_cast<std::uintptr_t>(octets.data()) % 64) % 64);
    std::size_t lu = debut;
    for (;;) {
        const std::size_t n = std::fread(octets.data() + lu, 1, octets.size() - lu, f);
        lu += n;
        if (n == 0 || std::ferror(f)) break;
        // A file that grew since its size was taken.
        if (lu == octets.size()) octets.resize(octets.size() < (1u << 20) ? (1u << 20) : octets.size() * 2);
    }
    const bool erreur = std::ferror(f) != 0;
    std::fclose(f);
    if (erreur && lu == debut) return false;
    *debutLu = debut;
    *tailleLue = lu - debut;
    return true;
}

FluxLecture::FluxLecture(const Texte& nom, std::string&& tampon) : contenu_(std::move(tampon)) {
    std::size_t debut = 0, taille = 0;
    if (!lireSurDisque(nom, contenu_, &debut, &taille)) {
        contenu_.clear();
        return;
    }
    // The translation moves the bytes to the front of the buffer as it goes.
    contenu_.resize(octets::traduireLecture(contenu_.data(), contenu_.data() + debut, taille));
    ouvert_ = true;
}

FluxLecture FluxLecture::depuisOctets(std::string_view octetsSurDisque) {
    FluxLecture f;
    f.contenu_ = traduireLecture(octetsSurDisque);
    f.ouvert_ = true;
    return f;
}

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
    while (fin - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned masque = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, saut))));
        if (masque) return p + std::countr_zero(masque);
        p += 16;
    }
#endif
    while (p < fin && *p != '\0' && *p != '\n') ++p;
    return p;
}

}  // namespace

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
        // Each LF is stored as CR CR LF; room for a few line breaks at once.
        if (!reserve) {
            const void* nul = std::memchr(q, 0, static_cast<std::size_t>(fin - q));
            const char* bout = nul ? static_cast<const char*>(nul) : fin;
            s.reserve(static_cast<std::size_t>(bout - c.data() - f.position()) + 16);
            reserve = true;
        }
        s.append("\r\r\n", 3);
        p = q + 1;
    }
}

std::int32_t lireNombre(FluxLecture& f) {
    while (f.regarder() != -1 && estBlanc(f.regarder())) f.lireOctet();
    bool negatif = false;
    if (f.regarder() == '+' || f.regarder() == '-') negatif = f.lireOctet() == '-';
    constexpr std::int64_t kPlafond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t v = 0;
    while (f.regarder() >= '0' && f.regarder() <= '9') {
        v = v * 10 + (f.lireOctet() - '0');
        if (v > kPlafond) v = kPlafond;
    }
    // The byte after the number: the field's 0x00.
    f.lireOctet();
    if (negatif) return static_cast<std::int32_t>(-v);
    return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<std::int32_t>(v);
}

void FluxEcriture::ecrireNombre(std::int64_t n) {
    char tampon[24];
    const int k = std::snprintf(tampon, sizeof tampon, "%lld", static_cast<long long>(n));
    surDisque_.append(tampon, static_cast<std::size_t>(k));
}

void FluxEcriture::ecrireChamp(const Texte& t) {
    // A 0x00 ends a field: one inside a text would cut the file's entries.
    const std::string& o = t.octets();
    if (std::memchr(o.data(), 0, o.size())) {
        std::string sansNul;
        sansNul.reserve(o.size());
        for (char c : o)
            if (c != '\0') sansNul += c;
        ecrire(std::string_view(sansNul));
    } else {
        ecrire(std::string_view(o));
    }
    ecrireNul();
}

Texte messageEchecEcriture(const Texte& nom) {
    return "Le fichier "_t + nom + " n'a pas pu être écrit : l'enregistrement n'est pas fait."_t;
}

void EcritureGroupee::ajouter(const Texte& nom, std::string surDisque) {
    fichiers_.push_back(Fichier{nom, std::move(surDisque)});
}

namespace {

fs::path nomTemporaire(const fs::path& cible) {
    fs::path t = cible;
    t += ".ecriture";
    return t;
}

// Writes the bytes whole to a new file and flushes them to the disk.
bool ecrireEtSynchroniser(const fs::path& p, const std::string& octets) {
    std::FILE* f = creerFichierNeuf(p);
    if (!f && errno == EEXIST) {
        // Left by a save that was cut short: the file it stood for is whole.
        std::error_code ec;
        fs::remove(p, ec);
        f = creerFichierNeuf(p);
    }
    if (!f) return false;
    const bool ecrit = std::fwrite(octets.data(), 1, octets.size(), f) == octets.size();
    return fermerSurDisque(f) && ecrit;
}

}  // namespace

Avis EcritureGroupee::valider() {
    franchirEtape();
    std::vector<Fichier> fichiers = std::move(fichiers_);
    fichiers_.clear();
    std::vector<fs::path> temporaires;
    std::error_code ec;
    auto echec = [&](const Texte& nom) {
        for (const fs::path& t : temporaires) fs::remove(t, ec);
        return Avis{messageEchecEcriture(nom)};
    };
    for (const Fichier& f : fichiers) {
        const fs::path cible = chemin(f.nom);
        if (fs::is_directory(cible, ec)) return echec(f.nom);
        const fs::path t = nomTemporaire(cible);
        temporaires.push_back(t);
        if (!ecrireEtSynchroniser(t, f.surDisque)) return echec(f.nom);
    }
    // Each old file is kept under a second name (a hard link where the file
    // system has them, a copy otherwise) until every new one is in place, so
    // that a rename refused half-way puts the old ones back: the group is
    // then as it was, and the message tells the truth.
    std::vector<fs::path> anciens(fichiers.size());
    auto oublierAnciens = [&] {
        for (const fs::path& a : anciens)
            if (!a.empty()) fs::remove(a, ec);
    };
    for (std::size_t i = 0; i < fichiers.size(); ++i) {
        const fs::path cible = chemin(fichiers[i].nom);
        if (!fs::exists(fs::symlink_status(cible, ec))) continue;
        // A file that another program holds is found out before anything is
        // renamed: its second name could not be removed afterwards either.
        if (!estRemplacable(cible)) {
            oublierAnciens();
            return echec(fichiers[i].nom);
        }
        fs::path a = cible;
        a += ".avant";
        fs::remove(a, ec);
        std::error_code lien;
        fs::create_hard_link(cible, a, lien);
        if (lien && !fs::copy_file(cible, a, fs::copy_options::overwrite_existing, lien)) {
            oublierAnciens();
            return echec(fichiers[i].nom);
        }
        anciens[i] = a;
    }
    for (std::size_t i = 0; i < fichiers.size(); ++i) {
        if (!remplacerFichier(temporaires[i], chemin(fichiers[i].nom))) {
            for (std::size_t j = 0; j < i; ++j) {
                if (anciens[j].empty()) {
                    fs::remove(chemin(fichiers[j].nom), ec);
                } else {
                    // Should this fail too, the old file stays under its
                    // second name rather than be lost.
                    remplacerFichier(anciens[j], chemin(fichiers[j].nom));
                    anciens[j].clear();
                }
            }
            temporaires.erase(temporaires.begin(), temporaires.begin() + static_cast<std::ptrdiff_t>(i));
            oublierAnciens();
            return echec(fichiers[i].nom);
        }
    }
    oublierAnciens();
    if (!fichiers.empty()) synchroniserDossier(chemin(fichiers.front().nom).parent_path());
    return {};
}

bool fichierExiste(const Texte& nom) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(chemin(nom), ec));
}

bool supprimerFichier(const Texte& nom) {
    franchirEtape();
    if (!fichierExiste(nom)) return true;
    std::error_code ec;
    fs::remove(chemin(nom), ec);
    return !fichierExiste(nom);
}

bool renommerFichier(const Texte& source, const Texte& cible) {
    franchirEtape();
    if (!fichierExiste(source)) return true;
    return remplacerFichier(chemin(source), chemin(cible));
}

}  // namespace dov
