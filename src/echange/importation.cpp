/*
 * Turns the questionnaires read from a file into new catalogue entries, with their pictures as
 * bitmaps of the working folder and a French report of the outcome. Each questionnaire is prepared
 * in memory first: title, picture names, default help, size notices and answer order. Pictures go
 * through one NomsImages object, which reuses an identical bitmap or reserves a free name and
 * queues the bytes. A single call then hands the prepared questionnaires and the queued pictures
 * to the catalogue. The menu numbers and counts of the report are worked out after that call, and
 * just when it succeeded.
 */
#include "echange/importation.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <set>
#include <system_error>
#include <unordered_map>

#include "images/bmp.h"
#include "images/bmp_ecriture.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"

namespace dov::echange {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Into the catalogue

ResultatAjout ajouterQuestionnairesImportes(const std::vector<NouveauQuestionnaire>& nouveaux,
                                            const std::vector<FichierImage>& images) {
    // The flag and the notices come from the same call, and notices can accompany a success, so a
    // caller has to test ajoute rather than whether avis is empty.
    ResultatAjout r;
    r.avis = ajouterQuestionnaires(nouveaux, images, &r.ajoute);
    return r;
}

// ---------------------------------------------------------------------------
// Names and limits

Texte nomAscii(const Texte& nom) {
    // Indexed by c - 0xC0 for the bytes 0xC0 to 0xFF, so it needs exactly 64 entries. For example
    // 0xE9 (é) gives index 41, "e". The two arithmetic signs at 0xD7 and 0xF7 become "_".
    static const char* const accents[64] = {
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
        "D", "N", "O", "O", "O", "O", "O", "_", "O", "U", "U", "U", "U", "Y", "Th", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
        "d", "n", "o", "o", "o", "o", "o", "_", "o", "u", "u", "u", "u", "y", "th", "y"};
    std::string base = nom.octets();
    // Only the last extension goes: "a.b.png" keeps "a.b", which ends as "a_b". A leading dot is
    // not taken for an extension, so ".png" becomes "png" rather than an empty name.
    if (const std::size_t point = base.find_last_of('.'); point != std::string::npos && point > 0) base.resize(point);
    std::string r;
    // A run of other characters collapses into one "_", so "a  (b)" gives "a_b": the closing "_"
    // is trimmed afterwards.
    for (unsigned char c : base) {
        if (std::isalnum(c) && c < 0x80) r += static_cast<char>(c);
        else if (c == '-') r += '-';
        else if (c >= 0xC0) r += accents[c - 0xC0];
        else if (c == 0x8A) r += 'S';
        else if (c == 0x8C) r += "OE";
        else if (c == 0x8E) r += 'Z';
        else if (c == 0x9A) r += 's';
        else if (c == 0x9C) r += "oe";
        else if (c == 0x9E) r += 'z';
        else if (c == 0x9F) r += 'Y';
        else if (r.empty() || r.back() != '_') r += '_';
    }
    while (!r.empty() && (r.back() == '_' || r.back() == '-')) r.pop_back();
    while (!r.empty() && (r.front() == '_' || r.front() == '-')) r.erase(r.begin());
    // By now r is pure ASCII, so cutting at a byte cannot split a character. The limit excludes
    // ".bmp" and the "-2" style suffix that NomsImages::nom may add.
    if (r.size() > 32) r.resize(32);
    // A name made up of nothing but punctuation has been trimmed away entirely; it still needs a
    // usable file name.
    if (r.empty()) r = "image";
    return Texte(r + ".bmp");
}

std::size_t tailleChampAncien(const Texte& t) {
    std::size_t n = 0;
    // A line break counts three whether it is stored as "\n" or "\r\n", since "\r" adds nothing:
    // "ab\r\ncd" counts 2 + 3 + 2 = 7.
    for (unsigned char c : t.octets()) n += c == '\r' ? 0 : c == '\n' ? 3 : 1;
    return n;
}

namespace {

// Byte by byte, for the keys of dossier_ and pris_. The cast to unsigned char is needed because
// tolower is undefined for negative values, which accented bytes can be.
std::string minuscules(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A file that cannot be opened gives an empty string, just like an empty file; callers cannot tell
// the two apart.
std::string lireTout(const fs::path& p) {
    std::string s;
    std::FILE* f = std::fopen(p.string().c_str(), "rb");
    if (!f) return s;
    char tampon[65536];
    for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, f)) > 0;) s.append(tampon, n);
    std::fclose(f);
    return s;
}

// The picture names of an import: each free in the folder (whose names
// match ignoring case, as the windows look pictures up), unless a bitmap of
// the folder already has the very same pixels, whatever its name: that one
// is used again.
class NomsImages {
public:
    // The folder is listed once, so files that appear later are not seen. Subfolders count as
    // taken names too. An iteration error ends the listing and keeps the names read so far.
    NomsImages() {
        std::error_code ec;
        for (fs::directory_iterator it(".", ec), fin; !ec && it != fin; it.increment(ec)) {
            const std::string nom = it->path().filename().string();
            dossier_[minuscules(nom)] = nom;
        }
    }
    // The name under which a picture of the file will be, and whether its
    // file is still to be written.
    Texte nom(const Texte& origine, const dov::bmp::Image& image, const std::string& octets,
              std::vector<FichierImage>& aEcrire) {
        // Pictures already named, found by a hash of their bytes, then
        // compared whole with what they were named for: the bytes are not
        // kept twice.
        const std::size_t h = std::hash<std::string>{}(octets);
        for (auto [d, f] = parOctets_.equal_range(h); d != f; ++d)
            if (memesOctets(d->second, octets, aEcrire)) return d->second.nom;
        // A bitmap of the folder with the same pixels, whatever its name.
        if (const std::optional<std::string> pareille = memesPixels(image)) {
            pris_.insert(minuscules(*pareille));
            return parOctets_.emplace(h, Nommee{Texte(*pareille), std::string::npos})->second.nom;
        }
        const Texte ascii = nomAscii(origine);
        const std::string base = ascii.octets().substr(0, ascii.size() - 4);
        // The first try is the plain name, then the suffixes follow. If the folder holds
        // "schema_1.bmp", then "Schéma 1.png" misses with "Schema_1.bmp" and gets
        // "Schema_1-2.bmp".
        for (int n = 1;; ++n) {
            const std::string essai = n == 1 ? ascii.octets() : base + "-" + std::to_string(n) + ".bmp";
            const std::string cle = minuscules(essai);
            if (pris_.count(cle) || dossier_.count(cle)) continue;
            pris_.insert(cle);
            aEcrire.push_back({Texte(essai), octets});
            // The entry keeps an index into aEcrire, not a pointer, because the vector may
            // reallocate as it grows. Callers must pass the same vector each time and must not
            // remove or reorder its elements.
            return parOctets_.emplace(h, Nommee{Texte(essai), aEcrire.size() - 1})->second.nom;
        }
    }
    // The file of the folder that a name given in a file stands for.
    bool existe(const Texte& nom) const { return dossier_.count(minuscules(nom.octets())) > 0; }

private:
    // A picture's name, and where its bytes are: a file to write, or
    // (npos) the folder's own file.
    struct Nommee {
        Texte nom;
        std::size_t aEcrire;
    };
    bool memesOctets(const Nommee& n, const std::string& octets, const std::vector<FichierImage>& aEcrire) const {
        if (n.aEcrire != std::string::npos) return aEcrire[n.aEcrire].octets == octets;
        return lireTout(n.nom.octets()) == octets;
    }
    // Lower-case name to the name as it is on the disk. Its sorted order is what makes memesPixels
    // prefer the first bitmap by name.
    std::map<std::string, std::string> dossier_;
    // Lower-case names given out during this import, whose files may not exist yet.
    std::set<std::string> pris_;
    // A multimap, since different pictures may share a hash.
    std::unordered_multimap<std::size_t, Nommee> parOctets_;
    // The size is mixed in because the pixel bytes alone do not tell a 2 x 8 picture from a 4 x 4
    // one: the mixed values are 2000014 and 4000016.
    static std::size_t empreinte(const dov::bmp::Image& i) {
        std::size_t h = std::hash<std::string_view>()(std::string_view(
            reinterpret_cast<const char*>(i.pixels.data()), i.pixels.size() * sizeof(std::uint32_t)));
        return h ^ (static_cast<std::size_t>(i.largeur) * 1000003u + static_cast<std::size_t>(i.hauteur));
    }
    // The pixels of a bitmap of the folder, opaque; false for anything else
    // (a FIFO or a device planted under a picture's name is not opened).
    static bool lireBitmap(const std::string& nom, dov::bmp::Image& i) {
        std::error_code ec;
        // The order matters: the file type is tested before the size is asked for, and both before
        // anything is opened. ec comes last so that it reflects the file_size call.
        if (!fs::is_regular_file(nom, ec) || fs::file_size(nom, ec) > kTailleBitmapMax || ec) return false;
        if (!dov::bmp::decoder(lireTout(nom), i)) return false;
        // The comparison must ignore the top byte, so it is forced here and on the picture
        // searched for: 0x00FF0000 and 0xFFFF0000 are then equal.
        for (std::uint32_t& p : i.pixels) p |= 0xFF000000u;
        return true;
    }
    // The bitmap of the folder with these pixels, the first by name.
    std::optional<std::string> memesPixels(const dov::bmp::Image& image) {
        // The index is built at the first search, so an import without pictures decodes no bitmap.
        if (!indexe_) {
            indexe_ = true;
            for (const auto& [cle, nom] : dossier_) {
                // The keys are already lower-case, so "X.BMP" passes too. The length test comes
                // first because size() - 4 would wrap around on a shorter name.
                if (cle.size() < 4 || cle.compare(cle.size() - 4, 4, ".bmp") != 0) continue;
                dov::bmp::Image i;
                if (lireBitmap(nom, i)) parPixels_.emplace(empreinte(i), nom);
            }
        }
        dov::bmp::Image cherchee = image;
        for (std::uint32_t& p : cherchee.pixels) p |= 0xFF000000u;
        const auto [debut, fin] = parPixels_.equal_range(empreinte(cherchee));
        // The index holds hashes and names, not pixels, to spare memory, so each candidate is
        // decoded again and compared whole. Equal hashes keep their insertion order, which is the
        // order by name.
        for (auto it = debut; it != fin; ++it) {
            dov::bmp::Image i;
            if (lireBitmap(it->second, i) && i.largeur == cherchee.largeur && i.hauteur == cherchee.hauteur &&
                i.pixels == cherchee.pixels)
                return it->second;
        }
        return std::nullopt;
    }
    // 64 MiB, that is 67108864 bytes. A larger bitmap is not compared, so a picture with its
    // pixels gets a file of its own.
    static constexpr std::uintmax_t kTailleBitmapMax = std::uintmax_t{64} << 20;
    bool indexe_ = false;
    std::multimap<std::size_t, std::string> parPixels_;
};

// The start of a report line about one question, counted from 1: "« Gaz », question 3 : ".
Texte ou(const Texte& titre, std::size_t numero) {
    return "« "_t + titre + " », question "_t + enDecimal(static_cast<long long>(numero)) + " : "_t;
}

}  // namespace

RapportImport importerDansCatalogue(const Importation& imp, const std::vector<Texte>& titres) {
    RapportImport r;
    // The reading report already says why; reussi stays false.
    if (!imp.lisible) {
        r.lignes = imp.rapport;
        return r;
    }
    NomsImages noms;
    // A picture the file shows in several questions is encoded and named
    // once.
    std::map<const dov::bmp::Image*, Texte> nommees;
    std::vector<NouveauQuestionnaire> nouveaux;
    std::vector<FichierImage> images;
    // Kept apart from r.lignes so that these notices follow the questions of what was left out,
    // and are dropped when nothing is imported.
    Avis limites;
    // Clamped at 0 for a full catalogue. With 47 entries out of 49, libres is 2 and the third
    // questionnaire is refused.
    const std::int32_t libres = std::max(0, kMaxQuestionnaires - nbQuestionnaires);
    for (std::size_t i = 0; i < imp.questionnaires.size(); ++i) {
        const QuestionnaireLu& lu = imp.questionnaires[i];
        const Texte demande = i < titres.size() && !titres[i].empty() ? titres[i] : lu.titre;
        NouveauQuestionnaire n{titreImporte(demande), {}, {}};
        // Tested before the questions are visited, so that a refused questionnaire queues no
        // picture that nothing would use.
        if (static_cast<std::int32_t>(nouveaux.size()) >= libres) {
            r.lignes.push_back("« "_t + n.titre + " » ("_t + enDecimal(static_cast<long long>(lu.questions.size())) +
                               " questions) n'est pas importé : le menu Test ne peut pas compter plus de 49 "
                               "questionnaires."_t);
            continue;
        }
        std::set<std::uint64_t> fixes;
        if (demande.size() > kLongueurTitreMax)
            limites.push_back("Le titre « "_t + n.titre + " » est coupé à 255 caractères, la longueur d'un titre."_t);
        for (std::size_t j = 0; j < lu.questions.size(); ++j) {
            FicheQuestion f = lu.questions[j].fiche;
            if (const auto& image = lu.questions[j].image) {
                // An unshared picture is held in the question itself. A shared one is recognised
                // by its address, which stays valid because imp holds it throughout.
                if (!image->partagee) {
                    f.image = noms.nom(image->nomOrigine, image->image, dov::bmp::encoder24(image->image), images);
                } else if (const auto deja = nommees.find(image->partagee.get()); deja != nommees.end()) {
                    f.image = deja->second;
                } else {
                    f.image = noms.nom(image->nomOrigine, *image->partagee, dov::bmp::encoder24(*image->partagee),
                                       images);
                    nommees.emplace(image->partagee.get(), f.image);
                }
            } else if (!f.image.empty()) {
                // A name noted in a GIFT file: the picture must be here.
                const bool nu = f.image.octets().find_first_of("/\\") == std::string::npos;
                // A name with a path separator is refused even if such a file exists, since
                // pictures are looked up among the folder's own names.
                if (!nu || !noms.existe(f.image)) {
                    r.lignes.push_back(ou(n.titre, j + 1) + "son image « "_t + f.image +
                                       " » n'est pas dans le dossier ; elle prend l'image par défaut."_t);
                    f.image = "V.bmp";
                }
            } else {
                f.image = "V.bmp";
            }
            // What the editor stores for a question without help.
            if (f.aide.empty()) f.aide = " ";
            // The longest text alone is kept, so a question gets at most one notice. A field of
            // exactly 1999 passes without one; 2000 does not.
            std::size_t plusLong = 0;
            for (const Texte* t : {&f.question, &f.aide}) plusLong = std::max(plusLong, tailleChampAncien(*t));
            for (const Texte& t : f.reponses) plusLong = std::max(plusLong, tailleChampAncien(t));
            if (plusLong > kChampAncienMax)
                limites.push_back(ou(n.titre, j + 1) + "un de ses textes compte "_t +
                                  enDecimal(static_cast<long long>(plusLong)) +
                                  " octets : l'ancien programme Windows n'en lit que 1999 ; celui-ci le garde entier."_t);
            // A question the file shows in a new order makes the new
            // questionnaire shuffle its answers; those it keeps in order
            // then keep theirs.
            if (lu.questions[j].melangerReponses) n.reglages.melangerReponses = true;
            else fixes.insert(empreinteQuestion(f));
            // f is moved from here, so its fingerprint has to be taken earlier, yet after its
            // image and help have their final values.
            n.questions.push_back(std::move(f));
        }
        // Waits for the last question, because any of them may turn shuffling on. If none does,
        // the whole questionnaire keeps its order and the set is not needed.
        if (n.reglages.melangerReponses) n.reglages.ordreFixe = std::move(fixes);
        if (static_cast<std::int32_t>(n.questions.size()) > kQuestionsAnciennesMax)
            limites.push_back("« "_t + n.titre + " » compte "_t + enDecimal(static_cast<long long>(n.questions.size())) +
                              " questions : l'ancien programme Windows n'en prend que 499 ; celui-ci les garde toutes."_t);
        nouveaux.push_back(std::move(n));
    }
    // Reached when the file gave no questionnaire or the menu had no room. The reasons follow the
    // general sentence, and the catalogue is not touched.
    if (nouveaux.empty()) {
        Avis l{"Aucune question de ce fichier ne peut devenir une question de DOV : rien n'est importé."_t};
        l.insert(l.end(), imp.rapport.begin(), imp.rapport.end());
        l.insert(l.end(), r.lignes.begin(), r.lignes.end());
        r.lignes = std::move(l);
        return r;
    }
    // Up to here just memory has changed: picture names are reserved and their bytes queued, with
    // nothing written.
    const ResultatAjout ajout = ajouterQuestionnairesImportes(nouveaux, images);
    // Their numbers once done: after what another station may have appended.
    const std::int32_t premier = nbQuestionnaires - static_cast<std::int32_t>(nouveaux.size()) + 1;
    Avis l;
    // Only the catalogue's reasons are reported; the earlier notices describe an import that did
    // not happen.
    if (!ajout.ajoute) {
        l.push_back("L'import n'est pas fait, rien n'est changé :"_t);
        l.insert(l.end(), ajout.avis.begin(), ajout.avis.end());
        r.lignes = std::move(l);
        return r;
    }
    r.reussi = true;
    r.questionnaires = static_cast<int>(nouveaux.size());
    // Menu numbers follow the order of nouveaux. If the catalogue counts 12 after two additions,
    // premier is 11 and they are 11 and 12.
    for (std::size_t i = 0; i < nouveaux.size(); ++i) {
        const std::size_t n = nouveaux[i].questions.size();
        r.questions += static_cast<int>(n);
        l.push_back("« "_t + nouveaux[i].titre + " » : "_t + enDecimal(static_cast<long long>(n)) +
                    (n > 1 ? " questions importées"_t : " question importée"_t) + ", questionnaire n° "_t +
                    enDecimal(premier + static_cast<std::int32_t>(i)) + " du menu Test."_t);
    }
    // Counts files newly written; a picture matched to a bitmap of the folder is not among them.
    if (!images.empty())
        l.push_back(enDecimal(static_cast<long long>(images.size())) +
                    (images.size() > 1 ? " images écrites dans le dossier en bitmap 24 bits."_t
                                       : " image écrite dans le dossier en bitmap 24 bits."_t));
    // The order of the report: results first, then what reading the file noted, what was left out
    // or replaced, the old program's limits, and the catalogue's notices.
    l.insert(l.end(), imp.rapport.begin(), imp.rapport.end());
    l.insert(l.end(), r.lignes.begin(), r.lignes.end());
    l.insert(l.end(), limites.begin(), limites.end());
    l.insert(l.end(), ajout.avis.begin(), ajout.avis.end());
    r.lignes = std::move(l);
    return r;
}

}  // namespace dov::echange
