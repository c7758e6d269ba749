/*
 * Moves questionnaires between the catalogue and files, from the Edition menu or the command line.
 * Both ways out gather catalogue entries as values, turn them into bytes in memory, and only then
 * write the file. The menu takes the current questionnaire from the list in memory, unsaved
 * changes included, while the command line reads the catalogue's files. An import goes the other
 * way: bytes are parsed first, then added to the catalogue in one call. The command line functions
 * lean on the global catalogue state, so they run only while a CatalogueSansFenetre is alive.
 */
#include "fenetres/Echanges.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "echange/echange.h"
#include "echange/importation.h"
#include "fenetres/DOV03.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/menu_memoire.h"
#include "questionnaire/pedagogie.h"
#include "vcl/dialogues.h"
#include "vcl/reglages.h"

namespace fenetres {

using namespace dov;
using echange::Format;
using echange::QuestionnaireExporte;

namespace {

// The list in memory as values: what the teacher sees, saved or not.
std::vector<FicheQuestion> fichesDeLaListe() {
    // Three things end the walk: the count nbQuestions, a null link, or a node without an answer
    // list. The first node is the global premiereQuestion itself, so the walk starts at its
    // address.
    std::vector<FicheQuestion> fiches;
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q && q->reponses; ++i, q = q->suivante) {
        FicheQuestion f{q->nbReponses, q->codeJuste, q->question.valeur(), q->image.valeur(), q->aide.valeur(), {}};
        const Reponses* r = q->reponses;
        // The answers are taken in chain order, bounded both by longueurChaine and by a null link.
        // Later code relies on that order, since codeJuste is copied unchanged.
        for (int k = longueurChaine(q->reponses); k > 0 && r; --k, r = r->suivante)
            f.reponses.push_back(r->texte.valeur());
        fiches.push_back(std::move(f));
    }
    return fiches;
}

// k counts from 1. Without a menu, or past its last entry, the title is an empty text instead of
// an error.
Texte titreEntree(int k) {
    EntreeTest* e = menuTest && k <= menuTest->nombreEntrees() ? menuTest->entreeMenu(k) : nullptr;
    return e ? e->titre() : Texte();
}

// The settings of entry k that an export carries, none when it has none.
// A line of them that cannot be read is told by the settings window; here
// it is left out.
std::optional<ReglagesQuestionnaire> reglagesExportes(int k) {
    std::vector<std::string> avis;
    const ReglagesQuestionnaire r = lireReglagesDe(k, avis);
    if (r.aucun()) return std::nullopt;
    return r;
}

// Entry k of the catalogue, with its settings; the current one from memory
// when enMemoire.
QuestionnaireExporte questionnaire(int k, bool enMemoire) {
    if (enMemoire && k == questionnaireCourant) return {titreEntree(k), fichesDeLaListe(), reglagesExportes(k)};
    return {titreEntree(k), lireFiches(nomCompte(k), nomQuestions(k)), reglagesExportes(k)};
}

// Entries 2 onwards: "Tout" holds nothing of its own.
std::vector<QuestionnaireExporte> catalogue(bool enMemoire) {
    std::vector<QuestionnaireExporte> q;
    for (int k = 2; k <= nbQuestionnaires; ++k) q.push_back(questionnaire(k, enMemoire));
    return q;
}

// A line break goes before a notice only when some text precedes it: an empty head with notices a
// and b gives "a\r\nb", with no blank first line.
Texte lignes(const Texte& tete, const Avis& avis) {
    Texte t = tete;
    for (const Texte& a : avis) t += (t.empty() ? Texte() : Texte("\r\n")) + a;
    return t;
}

// A file name for a title: ASCII, with this extension.
Texte nomPropose(const Texte& titre, const char* extension) {
    std::string base = echange::nomAscii(titre).octets();
    // Drops the last four bytes of nomAscii's result, its own ending, so that the caller's
    // extension takes their place. The result must hold at least four bytes, since size() is
    // unsigned; the extension passed here includes its dot.
    base.resize(base.size() - 4);
    return Texte(base + extension);
}

// What the save dialog offers for each format.
struct FormatFichier {
    Texte filtre;
    // Written without the dot, as DefaultExt takes it; Exporter1Click adds the dot before calling
    // nomPropose.
    const char* extension;
};
// The four descriptions are static, so the reference returned stays valid after the call. The
// switch has no default, which lets a compiler point out a format added later and not handled
// here.
const FormatFichier& formatFichier(Format f) {
    static const FormatFichier moodle{"Questions Moodle XML|*.xml"_t, "xml"};
    static const FormatFichier gift{"Questions GIFT|*.gift;*.txt"_t, "gift"};
    static const FormatFichier tableur{"Tableur CSV|*.csv"_t, "csv"};
    static const FormatFichier aiken{"Questions Aiken|*.txt;*.aiken"_t, "txt"};
    switch (f) {
        case Format::Gift: return gift;
        case Format::Tableur: return tableur;
        case Format::Aiken: return aiken;
        case Format::MoodleXml: break;
    }
    return moodle;
}

Texte messageEcriture(const Texte& chemin) { return "Le fichier "_t + chemin + " n'a pas pu être écrit."_t; }

// Pictures are looked up in the working folder as the picture boxes do.
const echange::LecteurImage lecteur = [](const Texte& nom) { return vcl::lireImageDuDossier(nom); };

// The paper versions of catalogue entry k: none for one version (the
// questions as written), else the orders drawn under its settings (draw,
// answers kept in their order).
std::vector<echange::VersionPapier> versionsPapier(int k, const QuestionnaireExporte& q, int nombre, Avis& avis) {
    // One version returns before the settings are read, so a plain print brings no notices about
    // unreadable settings.
    if (nombre <= 1) return {};
    std::vector<std::string> messages;
    const ReglagesQuestionnaire r = lireReglagesDe(k, messages);
    for (const std::string& m : messages) avis.push_back("Réglages du questionnaire : "_t + Texte::depuisUtf8(m));
    Tirage tirage;
    return echange::tirerVersions(q, r, nombre, tirage);
}

// The last letter is counted from A: 3 versions give 'A' + 2, that is "A à C". Only 26 versions or
// fewer stay within the alphabet; the menu stops at 4 and the command line at 26.
Texte messageVersions(const Texte& titre, int nombre, const Texte& chemin) {
    if (nombre <= 1) return "La version papier de « "_t + titre + " » est enregistrée dans "_t + chemin + "."_t;
    return "Les "_t + enDecimal(nombre) + " versions papier (A à "_t + Texte(std::string(1, static_cast<char>('A' + nombre - 1))) +
           ") de « "_t + titre + " » sont enregistrées dans "_t + chemin + ", chacune suivie de son corrigé."_t;
}

}  // namespace

// ---------------------------------------------------------------------------
// The Edition menu

void ajouterMenuEchanges(TForm1& f) {
    // The click handler keeps a reference to the form and its own copy of the function pointer, so
    // it still works once this function has returned, as long as the form lives. A null function,
    // used for the separator, leaves the entry without a handler.
    auto entree = [&f](const char* nom, const Texte& caption, void (*clic)(TForm1&)) {
        TMenuItem* e = new TMenuItem(&f);
        e->setName(nom);
        e->setCaption(caption);
        if (clic) e->OnClick = [&f, clic](TObject*) { clic(f); };
        f.Edition1->Add(e);
        return e;
    };
    entree("N_Echanges1", "-", nullptr);
    entree("Exporter1", "Exporter…"_t, Exporter1Click);
    entree("Importer1", "Importer…"_t, Importer1Click);
    entree("ImprimerPDF1", "Imprimer (PDF)…"_t, ImprimerPDF1Click);
}

void Exporter1Click(TForm1&) {
    // Decides the wording, the initial option and the scope below. titreEntree and questionnaire
    // are called for the current entry only when this is true.
    const bool choisi = !nomNB.empty() && questionnaireCourant >= 1;
    const Texte titre = choisi ? titreEntree(questionnaireCourant) : Texte();
    const auto choix = vcl::choisirOptions(
        "Exporter"_t,
        {{"Format"_t,
          {"Moodle XML (.xml), avec les images"_t, "GIFT (.gift), texte seul"_t,
           "Tableur (.csv), une ligne par question"_t, "Aiken (.txt), une seule réponse juste"_t},
          0,
          -1},
         {"Questionnaires"_t,
          {choisi ? "Le questionnaire choisi : « "_t + titre + " »"_t : "Le questionnaire choisi"_t,
           "Tout le catalogue, un questionnaire par catégorie"_t},
          choisi ? 0 : 1,
          choisi ? -1 : 0}});
    if (!choix) return;
    static const Format formats[] = {Format::MoodleXml, Format::Gift, Format::Tableur, Format::Aiken};
    // The table follows the order of the format options shown above, so a format added to one must
    // be added at the same place in the other. The clamp keeps the index inside the table.
    const Format format = formats[std::clamp((*choix)[0], 0, 3)];
    // With no questionnaire chosen the scope is the whole catalogue, whatever index the dialog
    // returned.
    const bool tout = (*choix)[1] == 1 || !choisi;
    const FormatFichier& ff = formatFichier(format);
    vcl::TSaveDialog d(nullptr);
    d.Title = "Exporter"_t;
    d.Filter = ff.filtre;
    d.DefaultExt = ff.extension;
    d.FileName = nomPropose(tout ? Texte("catalogue") : titre, (std::string(".") + ff.extension).c_str());
    if (!d.Execute()) return;
    // Read only once the file name is settled, so a cancelled dialog costs no reading. Even in a
    // full export the current questionnaire comes from memory and the others from their files.
    const std::vector<QuestionnaireExporte> q =
        tout ? catalogue(true) : std::vector<QuestionnaireExporte>{questionnaire(questionnaireCourant, true)};
    const echange::Exportation e = echange::exporter(format, q, lecteur);
    if (!vcl::ecrireFichierUtilisateur(d.FileName, e.octets)) {
        boiteInformation(messageEcriture(d.FileName) + " Rien n'est exporté."_t);
        return;
    }
    // Plural starts at 2, as in French: 0 and 1 both take "question exportée". The exporter's
    // notices follow on their own lines.
    boiteInformation(lignes(enDecimal(e.questionsEcrites) +
                                (e.questionsEcrites > 1 ? " questions exportées dans "_t : " question exportée dans "_t) +
                                d.FileName + "."_t,
                            e.avis));
}

void Importer1Click(TForm1&) {
    vcl::TOpenDialog d(nullptr);
    d.Title = "Importer"_t;
    d.Filter = "Questions (Moodle XML, GIFT, tableur, Aiken)|*.xml;*.gift;*.csv;*.txt;*.aiken|Tous les fichiers|*"_t;
    if (!d.Execute()) return;
    std::optional<std::string> octets = vcl::lireFichierUtilisateur(d.FileName, echange::kTailleFichierMax);
    if (!octets) {
        // An unreadable file and one over the limit come back the same way, hence a message that
        // names both. The shift by 20 turns bytes into Mo: 8388608 would show as 8.
        boiteInformation("Le fichier "_t + d.FileName + " ne peut pas être lu, ou dépasse "_t +
                         enDecimal(static_cast<long long>(echange::kTailleFichierMax >> 20)) +
                         " Mo : rien n'est importé."_t);
        return;
    }
    const echange::Importation imp = echange::importerFichier(*octets, d.FileName);
    // The file's bytes are no longer needed: the import's memory is what it read.
    octets.reset();
    // Stays empty when the file could not be understood; the import below is still called then,
    // and its report is what the teacher reads.
    std::vector<Texte> titres;
    if (imp.lisible) {
        // The room left in the catalogue, held at 0 before the cast because a negative number
        // would become a huge unsigned one. With a limit of 20 and 18 entries, only the first 2
        // questionnaires of the file are given a title.
        const std::size_t libres = static_cast<std::size_t>(std::max(0, kMaxQuestionnaires - nbQuestionnaires));
        for (std::size_t i = 0; i < imp.questionnaires.size() && i < libres; ++i) {
            const echange::QuestionnaireLu& q = imp.questionnaires[i];
            Texte propose = echange::titreImporte(q.titre);
            // Asks again until the title fits or the teacher cancels. Nothing is written before
            // every title is known, so cancelling at the third questionnaire also drops the first
            // two.
            for (;;) {
                const std::optional<Texte> t = vcl::saisirTexte(
                    "Importer"_t,
                    "Titre du nouveau questionnaire ("_t + enDecimal(static_cast<long long>(q.questions.size())) +
                        (q.questions.size() > 1 ? " questions) :"_t : " question) :"_t),
                    propose);
                if (!t) {
                    boiteInformation("L'import est annulé : rien n'est changé."_t);
                    return;
                }
                // A title that is too long is offered again as typed, so the teacher can shorten
                // it instead of starting over.
                if (t->size() > kLongueurTitreMax) {
                    boiteInformation("Le titre est trop long : il ne peut pas dépasser 255 caractères."_t);
                    propose = *t;
                    continue;
                }
                // The typed title goes through titreImporte just as the proposed one did, so both
                // reach the catalogue in the same form.
                titres.push_back(echange::titreImporte(*t));
                break;
            }
        }
    }
    const echange::RapportImport r = echange::importerDansCatalogue(imp, titres);
    boiteInformation(lignes(Texte(), r.lignes));
}

void ImprimerPDF1Click(TForm1& f) {
    if (f.aucunQuestionnaire()) return;
    const Texte titre = titreEntree(questionnaireCourant);
    // Several versions, for neighbours not to share their answers' places.
    const auto choix = vcl::choisirOptions(
        "Imprimer (PDF)"_t, {{"Versions"_t,
                              {"Une seule version"_t, "2 versions (A, B), chacune avec son corrigé"_t,
                               "3 versions (A, B, C), chacune avec son corrigé"_t,
                               "4 versions (A, B, C, D), chacune avec son corrigé"_t},
                              0,
                              -1}});
    if (!choix) return;
    // Option 0 is one version and option 3 is four, so the order of the options carries the
    // number.
    const int nombre = (*choix)[0] + 1;
    vcl::TSaveDialog d(nullptr);
    d.Title = "Imprimer (PDF)"_t;
    d.Filter = "Document PDF|*.pdf"_t;
    d.DefaultExt = "pdf";
    d.FileName = nomPropose(titre, ".pdf");
    if (!d.Execute()) return;
    Avis avis;
    // The settings are not put in this value: versionsPapier reads them itself from the catalogue
    // entry when several versions are asked for.
    const QuestionnaireExporte q{titre, fichesDeLaListe()};
    // versionsPapier is an argument, so it runs before the body of imprimerPdf. Both append to the
    // same avis, and the notices about settings therefore come first.
    const std::string pdf =
        echange::imprimerPdf(q, lecteur, avis, versionsPapier(questionnaireCourant, q, nombre, avis));
    if (!vcl::ecrireFichierUtilisateur(d.FileName, pdf)) {
        boiteInformation(messageEcriture(d.FileName));
        return;
    }
    boiteInformation(lignes(messageVersions(titre, nombre, d.FileName), avis));
}

// ---------------------------------------------------------------------------
// The command line

namespace {

// Text leaves as UTF-8, one line per call. Results go to stdout; notices and errors go to stderr,
// so a script can separate them.
void dire(std::FILE* flux, const Texte& t) { std::fprintf(flux, "%s\n", t.enUtf8().c_str()); }
void dire(std::FILE* flux, const Avis& avis) {
    for (const Texte& a : avis) dire(flux, a);
}

// Code 2 means that the command line itself is wrong; a command that was understood but failed
// returns 1, and a success 0.
int usage() {
    dire(stderr, "usage : dov3 --exporter moodle|gift|tableur|aiken NUMERO|tout FICHIER\n"
                 "        dov3 --importer FICHIER\n"
                 "        dov3 --imprimer NUMERO FICHIER.pdf [--versions N]\n"
                 "NUMERO est le rang du questionnaire dans le menu Test (1 pour « Tout ») ; "
                 "la commande travaille dans le dossier courant."_t);
    return 2;
}

// The catalogue of the working folder, read into a Test menu without
// windows for the time of the command.
class CatalogueSansFenetre {
public:
    // The order matters: the state is reset, the global menu pointer is aimed at menu_, and "Tout"
    // takes the first place before lireCatalogue reads the other entries.
    CatalogueSansFenetre() {
        reinitialiserEtat();
        menuTest = &menu_;
        itemsTest[0] = menu_.tout();
        lireCatalogue();
    }
    // The global pointer is cleared here because menu_ is destroyed right after this body.
    ~CatalogueSansFenetre() {
        menuTest = nullptr;
        reinitialiserEtat();
    }
    // A copy would leave menuTest aimed at the first object's menu, and the first destructor to
    // run would reset the state under the other.
    CatalogueSansFenetre(const CatalogueSansFenetre&) = delete;
    CatalogueSansFenetre& operator=(const CatalogueSansFenetre&) = delete;

private:
    MenuEnMemoire menu_;
};

// Needs the catalogue already read, as nbQuestionnaires is the upper bound. An empty text, "3x", 0
// and a number past the last entry are refused; one too big for long is too, because strtol then
// returns an extreme value.
std::optional<int> numero(const char* s) {
    char* fin = nullptr;
    const long n = std::strtol(s, &fin, 10);
    if (!*s || *fin || n < 1 || n > nbQuestionnaires) return std::nullopt;
    return static_cast<int>(n);
}

int mauvaisNumero(const char* s) {
    dire(stderr, "dov3 : « "_t + Texte::depuisUtf8(s) + " » n'est pas un numéro du catalogue (1 à "_t +
                     enDecimal(nbQuestionnaires) + ") ; rien n'est fait."_t);
    return 1;
}

// The format is checked before any questionnaire is read. "csv" and "xml" are accepted as second
// names for tableur and moodle.
int exporterEnLigne(const char* nomFormat, const char* quoi, const char* fichier) {
    const std::string f = nomFormat;
    Format format = Format::MoodleXml;
    if (f == "gift") format = Format::Gift;
    else if (f == "tableur" || f == "csv") format = Format::Tableur;
    else if (f == "aiken") format = Format::Aiken;
    else if (f != "moodle" && f != "xml") {
        dire(stderr, "dov3 : le format « "_t + Texte::depuisUtf8(nomFormat) +
                         " » n'existe pas : moodle, gift, tableur ou aiken."_t);
        return 2;
    }
    std::vector<QuestionnaireExporte> q;
    // The word takes entries 2 onwards as separate questionnaires, whereas the number 1 would take
    // the first entry alone.
    if (std::strcmp(quoi, "tout") == 0) {
        q = catalogue(false);
    } else {
        const std::optional<int> k = numero(quoi);
        if (!k) return mauvaisNumero(quoi);
        q.push_back(questionnaire(*k, false));
    }
    const echange::Exportation e = echange::exporter(format, q, lecteur);
    dire(stderr, e.avis);
    const Texte chemin = Texte::depuisUtf8(fichier);
    if (!vcl::ecrireFichierUtilisateur(chemin, e.octets)) {
        dire(stderr, "dov3 : "_t + messageEcriture(chemin));
        return 1;
    }
    dire(stdout, enDecimal(e.questionsEcrites) + " questions exportées dans "_t + chemin + "."_t);
    return 0;
}

int importerEnLigne(const char* fichier) {
    const Texte chemin = Texte::depuisUtf8(fichier);
    std::optional<std::string> octets = vcl::lireFichierUtilisateur(chemin, echange::kTailleFichierMax);
    if (!octets) {
        dire(stderr, "dov3 : le fichier "_t + chemin + " ne peut pas être lu, ou dépasse "_t +
                         enDecimal(static_cast<long long>(echange::kTailleFichierMax >> 20)) + " Mo : rien n'est importé."_t);
        return 1;
    }
    echange::Importation imp = echange::importerFichier(*octets, chemin);
    octets.reset();
    // Nobody is there to be asked for titles, so an empty list is passed where the menu passes the
    // ones typed.
    const echange::RapportImport r = echange::importerDansCatalogue(imp, {});
    dire(r.reussi ? stdout : stderr, r.lignes);
    return r.reussi ? 0 : 1;
}

// Differs from the menu's print in its source: the questions come from the entry's files, since no
// list is being edited.
int imprimerEnLigne(const char* quoi, const char* fichier, int versions) {
    const std::optional<int> k = numero(quoi);
    if (!k) return mauvaisNumero(quoi);
    Avis avis;
    const QuestionnaireExporte q = questionnaire(*k, false);
    const std::string pdf = echange::imprimerPdf(q, lecteur, avis, versionsPapier(*k, q, versions, avis));
    dire(stderr, avis);
    const Texte chemin = Texte::depuisUtf8(fichier);
    if (!vcl::ecrireFichierUtilisateur(chemin, pdf)) {
        dire(stderr, "dov3 : "_t + messageEcriture(chemin));
        return 1;
    }
    dire(stdout, messageVersions(titreEntree(*k), versions, chemin));
    return 0;
}

}  // namespace

std::optional<int> commandeEchanges(int argc, char** argv) {
    // Looks for the first of the three commands, wherever it stands among the arguments; what
    // comes before it is ignored.
    int i = 1;
    while (i < argc && std::strcmp(argv[i], "--exporter") != 0 && std::strcmp(argv[i], "--importer") != 0 &&
           std::strcmp(argv[i], "--imprimer") != 0)
        ++i;
    if (i >= argc) return std::nullopt;
    const std::string commande = argv[i];
    // How many arguments follow the command: "dov3 --exporter gift 2 f.gift" has argc 5 and i 1,
    // so 3 remain.
    const int reste = argc - i - 1;
    // --imprimer NUMERO FICHIER.pdf [--versions N], N from 1 to 26.
    int versions = 1;
    if (commande == "--imprimer" && reste == 4 && std::strcmp(argv[i + 3], "--versions") == 0) {
        char* fin = nullptr;
        const long n = std::strtol(argv[i + 4], &fin, 10);
        // An empty or partly numeric text is refused as well as a number out of range; 26 is where
        // the version letters end.
        if (!*argv[i + 4] || *fin || n < 1 || n > 26) return usage();
        versions = static_cast<int>(n);
    } else if (commande == "--imprimer" && reste != 2) {
        return usage();
    }
    // The counts are settled here, before the access code is asked for and before a[0] to a[2] are
    // read below.
    if ((commande == "--exporter" && reste != 3) || (commande == "--importer" && reste != 1)) return usage();
    vcl::ApplicationConsole application(argc, argv);
    // Exports and the paper version show the answer keys; an import changes
    // the catalogue.
    if (const auto refus = vcl::reglages::codeExigeSurTerminal("rien n'est fait")) return *refus;
    // Built after the code is accepted, so a refusal reads nothing. It must stay alive until the
    // command returns, because numero and titreEntree use the globals it fills.
    CatalogueSansFenetre c;
    char** a = argv + i + 1;
    if (commande == "--exporter") return exporterEnLigne(a[0], a[1], a[2]);
    if (commande == "--importer") return importerEnLigne(a[0]);
    return imprimerEnLigne(a[0], a[1], versions);
}

}  // namespace fenetres
