/*
 * Turns questionnaires into entries ready to be written out, and sends a file to import to the
 * reader of its format. On the way out, questionsAEcrire tests each question with problemeExport,
 * drops empty answers, computes the grades and takes pictures from an ImagesPng cache, telling
 * each refusal in the caller's Exportation. On the way in, importerFichier picks a reader by
 * extension, then by content. The small functions on titles, category paths, blank texts and file
 * size keep one rule for the code that calls them.
 */
#include "echange/commun.h"

#include <QFileInfo>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "echange/textes.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/questions.h"

namespace dov::echange {

// The key is read as decimal digits, so 1020 is refused when the loop reaches its 2. The order of
// the tests counts: the digit loop stops at once on a negative key, and 100000 has only 0s and 1s
// but too many digits, so the range is tested first.
Texte problemeExport(const FicheQuestion& q) {
    const std::int32_t k = q.codeJuste;
    if (q.nbReponses < 2)
        return "elle ne montre aucune réponse (son nombre de réponses est "_t + enDecimal(q.nbReponses) + ")"_t;
    if (k < 0 || k > 11111) return "sa clé ("_t + enDecimal(k) + ") n'est pas faite de 0 et de 1"_t;
    for (std::int32_t reste = k; reste > 0; reste /= 10)
        if (reste % 10 > 1) return "sa clé ("_t + enDecimal(k) + ") n'est pas faite de 0 et de 1"_t;
    // The cast needs the count to be positive, which the first test has settled. With nbReponses
    // at 3, positions 4 and 5 must not be marked right.
    const std::size_t montrees = std::min<std::size_t>(static_cast<std::size_t>(q.nbReponses), q.reponses.size());
    for (std::size_t i = montrees + 1; i <= 5; ++i)
        if (reponseJuste(k, static_cast<int>(i)))
            return "sa clé ("_t + enDecimal(k) + ") dit juste la réponse "_t + enDecimal(static_cast<long long>(i)) +
                   ", qu'elle n'a pas"_t;
    if (k == 0) return "elle n'a aucune réponse juste, et la plateforme ne sait pas noter une telle question"_t;
    return {};
}

bool imageParDefaut(const Texte& nom) {
    return nom.empty() || QString::compare(enUnicode(nom), QLatin1String("V.bmp"), Qt::CaseInsensitive) == 0;
}

// An empty text counts as blank too. 0xA0 is the no-break space of Windows-1252.
bool texteVide(const Texte& t) {
    for (unsigned char c : t.octets())
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != 0xA0) return false;
    return true;
}

// Unlike texteVide, 0xA0 is content here, so a help text made of it alone is returned unchanged.
Texte aideExportee(const Texte& aide) {
    for (unsigned char c : aide.octets())
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') return aide;
    return {};
}

// The title is put on one line before its slashes are doubled: "A/B" gives "$course$/top/A//B",
// which titreCategorie reads back as "A/B".
QString cheminCategorie(const Texte& titre) {
    QString t = nettoyer(enUnicode(titre), true);
    t.replace(QLatin1Char('/'), QStringLiteral("//"));
    return QStringLiteral("$course$/top/") + t;
}

// The last name of a category path ("$course$/top/Électricité"); "//" is a
// "/" of the name.
QString titreCategorie(const QString& chemin) {
    QStringList noms;
    QString nom;
    for (qsizetype i = 0; i < chemin.size(); ++i) {
        if (chemin[i] == QLatin1Char('/')) {
            // A doubled slash must be tested before a single one is taken as a separator, and the
            // extra step of i keeps its second half from being read again.
            if (i + 1 < chemin.size() && chemin[i + 1] == QLatin1Char('/')) {
                nom += QLatin1Char('/');
                ++i;
                continue;
            }
            noms += nom;
            nom.clear();
            continue;
        }
        nom += chemin[i];
    }
    // No slash follows the last name, so it is added here. Blank names at the end are then
    // dropped: "top/X/" gives "X".
    noms += nom;
    while (!noms.isEmpty() && (noms.back().trimmed().isEmpty())) noms.removeLast();
    if (noms.isEmpty()) return QString();
    const QString dernier = noms.back().trimmed();
    // The platform's own levels name no questionnaire.
    if (dernier == QLatin1String("top") || dernier.startsWith(QLatin1Char('$'))) return QString();
    return dernier;
}

std::size_t tailleFichierMax() {
    // Stays 0 when the system does not tell its memory, and the result is then the floor of 64 MB.
    std::uint64_t memoire = 0;
#ifdef _WIN32
    MEMORYSTATUSEX etat{};
    // Windows requires the structure's size to be set before the call, which fails otherwise.
    etat.dwLength = sizeof etat;
    if (GlobalMemoryStatusEx(&etat)) memoire = etat.ullTotalPhys;
#else
    const long pages = sysconf(_SC_PHYS_PAGES), taille = sysconf(_SC_PAGESIZE);
    if (pages > 0 && taille > 0) memoire = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(taille);
#endif
    const std::uint64_t plancher = std::uint64_t{64} << 20;
    // (A QByteArray holds the file: at most what its size type counts.)
    const std::uint64_t plafond = std::uint64_t{1} << 40;
    // With 8 GB of memory the limit is 2 GB; with 128 MB, the quarter would be 32 MB and the floor
    // of 64 MB applies.
    return static_cast<std::size_t>(std::clamp(memoire / 4, plancher, plafond));
}

QString nomEnMessage(const Texte& nomFichier) {
    return QStringLiteral("« %1 »").arg(QFileInfo(enUnicode(nomFichier)).fileName());
}

QString messageTropGrand(const Texte& nomFichier) {
    return QStringLiteral("Le fichier %1 dépasse %2 Mo : ce n'est pas un fichier de questions. Rien n'est importé.")
        .arg(nomEnMessage(nomFichier))
        .arg(kTailleFichierMax >> 20);
}

// The reference stays valid as long as this object: parNom_ points into parOctets_, whose elements
// do not move when an unordered_map grows. Failures are remembered like successes, so a missing or
// undecodable picture is not tried again for each question.
const ImagesPng::Png& ImagesPng::png(const Texte& nom) {
    const QString cle = enUnicode(nom).toLower();
    if (const auto n = parNom_.find(cle); n != parNom_.end()) return *n->second;
    const std::optional<std::string> octets = lire_(nom);
    const Png* p = &absente_;
    if (octets) {
        // A second name for the same bytes finds the entry already made, without decoding. When
        // decoding fails, the entry is still stored, with png left empty.
        auto o = parOctets_.find(*octets);
        if (o == parOctets_.end()) {
            Png nouveau;
            const QImage image = decoderImage(*octets, &nouveau.raison);
            if (!image.isNull()) {
                nouveau.png = enPng(image);
                nouveau.base64 = QString::fromLatin1(nouveau.png.toBase64());
                nouveau.largeur = image.width();
                nouveau.hauteur = image.height();
            }
            o = parOctets_.emplace(*octets, std::move(nouveau)).first;
        }
        p = &o->second;
    }
    parNom_.emplace(cle, p);
    return *p;
}

// The result points to the questions and answers of qe, which must outlive it and stay unchanged
// meanwhile. With neither images nor pngs no picture is read, but nomImage is still filled, as the
// GIFT writer needs.
std::vector<QuestionEcrite> questionsAEcrire(const QuestionnaireExporte& qe, const LecteurImage* images,
                                             Exportation& r, ImagesPng* pngs) {
    std::optional<ImagesPng> ici;
    if (!pngs && images) pngs = &ici.emplace(*images);
    std::vector<QuestionEcrite> ecrites;
    int numero = 0;
    for (const FicheQuestion& f : qe.questions) {
        // Counted before any refusal, so the numbers in the report are positions in the
        // questionnaire, not in what is written.
        ++numero;
        const Texte ou = "« "_t + qe.titre + " », question "_t + enDecimal(numero) + " "_t + extrait(f.question) +
                         " : "_t;
        const Texte probleme = problemeExport(f);
        if (!probleme.empty()) {
            r.avis.push_back(ou + probleme + " ; elle n'est pas exportée."_t);
            continue;
        }
        QuestionEcrite q;
        q.fiche = &f;
        q.nom = nettoyer(lignes(f.question).value(0), true).left(60);
        if (q.nom.isEmpty()) q.nom = QStringLiteral("Question %1").arg(numero);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(f.nbReponses), f.reponses.size());
        // An empty answer is left out: the platforms drop it, and GIFT
        // readers refuse the whole file for it.
        std::vector<std::size_t> gardees;
        Texte vides;
        int nbVides = 0;
        for (std::size_t i = 1; i <= n; ++i) {
            if (!texteVide(f.reponses[i - 1])) {
                gardees.push_back(i);
                continue;
            }
            vides += (nbVides++ > 0 ? ", "_t : Texte()) + enDecimal(static_cast<long long>(i));
        }
        // Right answers are counted among those kept, as the grades are shared between them only.
        // If answers 1 and 3 are right and 3 is empty, answer 1 gets 100, not 50.
        int justes = 0;
        for (std::size_t i : gardees) justes += reponseJuste(f.codeJuste, static_cast<int>(i)) ? 1 : 0;
        if (nbVides > 0) {
            const Texte quoi = (nbVides > 1 ? "ses réponses "_t + vides + " sont vides"_t : "sa réponse "_t + vides + " est vide"_t);
            // This also keeps justes from being 0 in the division below. When no answer is empty,
            // problemeExport has already made sure that a shown answer is right.
            if (gardees.size() < 2 || justes == 0) {
                r.avis.push_back(ou + quoi +
                                 (gardees.size() < 2 ? ", et il lui reste moins de deux réponses"_t
                                                     : ", et il ne lui reste aucune réponse juste"_t) +
                                 " ; elle n'est pas exportée."_t);
                continue;
            }
            r.avis.push_back(ou + quoi + (nbVides > 1 ? " : elles ne sont pas exportées."_t : " : elle n'est pas exportée."_t));
        }
        // Two right answers get 50 each and a wrong one -100, so ticking both right ones and a
        // wrong one comes to 0.
        for (std::size_t i : gardees) {
            q.reponses.push_back(&f.reponses[i - 1]);
            // All or nothing as near as the platform's own type comes: the
            // right answers share the grade, a wrong one takes it all away.
            q.fractions.push_back(reponseJuste(f.codeJuste, static_cast<int>(i)) ? 100.0 / justes : -100.0);
        }
        if (!imageParDefaut(f.image)) {
            q.nomImage = f.image;
            if (pngs) {
                const ImagesPng::Png& image = pngs->png(f.image);
                // An unreadable picture does not cost the question: png stays without a value and
                // nomImage keeps the name.
                if (image.png.isEmpty()) {
                    int remplaces = 0;
                    r.avis.push_back(ou + "son image « "_t + f.image + " » ne peut pas être lue ("_t +
                                     versTexte(image.raison, remplaces) + ") ; elle est exportée sans image."_t);
                } else {
                    q.png = image.png;
                    q.pngBase64 = image.base64;
                    // Only the last extension is replaced: "plan.v2.bmp" becomes "plan.v2.png".
                    q.nomPng = QFileInfo(enUnicode(f.image)).completeBaseName() + QStringLiteral(".png");
                    q.largeur = image.largeur;
                    q.hauteur = image.hauteur;
                }
            }
        }
        ecrites.push_back(std::move(q));
    }
    // Added rather than set, because one Exportation can gather several questionnaires in turn.
    r.questionsEcrites += static_cast<int>(ecrites.size());
    return ecrites;
}

Exportation exporter(Format format, const std::vector<QuestionnaireExporte>& questionnaires,
                     const LecteurImage& images) {
    switch (format) {
        case Format::Gift: return exporterGift(questionnaires);
        case Format::Tableur: return exporterTableur(questionnaires);
        case Format::Aiken: return exporterAiken(questionnaires);
        case Format::MoodleXml: break;
    }
    // Only the Moodle writer is given the picture reader.
    return exporterMoodle(questionnaires, images);
}

Texte titreImporte(const Texte& titre) {
    QString t = nettoyer(enUnicode(titre), true);
    if (t.isEmpty()) t = QStringLiteral("Questionnaire importé");
    int r = 0;
    Texte r1252 = versTexte(t, r);
    // The length is measured after conversion, on the bytes of the Texte. The cut can fall just
    // after a blank, so blanks at the end are dropped again.
    if (r1252.size() > kLongueurTitreMax) {
        r1252.octets().resize(kLongueurTitreMax);
        while (!r1252.empty() && r1252.octets().back() == ' ') r1252.octets().pop_back();
    }
    return r1252;
}

bool ressembleAAiken(std::string_view octets) {
    // An "ANSWER:" line right after an answer line "A. ..." or "B) ...".
    bool apresReponse = false;
    // A "\r\n" yields an empty line between its two characters. Lines under two characters are
    // skipped without clearing apresReponse, so "B) Lyon\r\nANSWER: B" is still recognised, even
    // with blank lines between.
    for (std::size_t i = 0; i <= octets.size();) {
        std::size_t fin = octets.find_first_of("\r\n", i);
        if (fin == std::string_view::npos) fin = octets.size();
        std::string_view ligne = octets.substr(i, fin - i);
        i = fin + 1;
        while (!ligne.empty() && (ligne.front() == ' ' || ligne.front() == '\t')) ligne.remove_prefix(1);
        if (ligne.size() < 2) continue;
        if (apresReponse && ligne.substr(0, 7) == "ANSWER:") return true;
        apresReponse = ligne.size() >= 3 && ligne[0] >= 'A' && ligne[0] <= 'Z' && (ligne[1] == '.' || ligne[1] == ')') &&
                       (ligne[2] == ' ' || ligne[2] == '\t');
    }
    return false;
}

// A known extension decides alone, whatever the content; only .txt and unknown extensions lead to
// a look at the bytes.
Importation importerFichier(std::string_view octets, const Texte& nomFichier) {
    const QString ext = QFileInfo(enUnicode(nomFichier)).suffix().toLower();
    if (ext == QLatin1String("xml")) return importerMoodle(octets, nomFichier);
    if (ext == QLatin1String("csv")) return importerTableur(octets, nomFichier);
    if (ext == QLatin1String("aiken")) return importerAiken(octets, nomFichier);
    if (ext == QLatin1String("gift")) return importerGift(octets, nomFichier);
    if (ext == QLatin1String("txt")) return ressembleAAiken(octets) ? importerAiken(octets, nomFichier)
                                                                     : importerGift(octets, nomFichier);
    // Otherwise by the first characters: an XML file begins with "<", a
    // spreadsheet of questions with its header row.
    std::size_t i = 0;
    // The byte-order mark is skipped for these tests only; the readers receive the whole of
    // octets.
    if (octets.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    // The header must stand at the very start, so it is tested before blanks are skipped. GIFT has
    // no sure opening sign and comes last, as the fallback.
    if (octets.substr(i, 9) == "Question;") return importerTableur(octets, nomFichier);
    while (i < octets.size() && (octets[i] == ' ' || octets[i] == '\t' || octets[i] == '\r' || octets[i] == '\n')) ++i;
    if (i < octets.size() && octets[i] == '<') return importerMoodle(octets, nomFichier);
    if (ressembleAAiken(octets)) return importerAiken(octets, nomFichier);
    return importerGift(octets, nomFichier);
}

}  // namespace dov::echange
