/*
 * Turns the words of the command line into one LigneDeCommande record, then runs the terminal
 * command it names. Reading goes word by word from left to right; the first word that doesn't fit
 * ends it with an Erreur record, and the checks between options wait until every word is read. The
 * record is then either reported with the usage and exit code 2, or turned back into a short
 * argc/argv for the results or exchange command. The lookup tables are constant, so no state is
 * kept between calls.
 */
#include "fenetres/ligne_de_commande.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "fenetres/Echanges.h"
#include "fenetres/suiviResultats.h"

namespace fenetres {

namespace {

using Commande = LigneDeCommande::Commande;

// `valeurs` is the exact number of words the command takes after its name; optional words such as
// "--versions N" are not counted and are read as options of their own.
struct CommandeConnue {
    std::string_view nom;
    Commande commande;
    std::size_t valeurs;
};

constexpr std::array<CommandeConnue, 5> kCommandes{{
    {"--changer-code", Commande::ChangerCode, 0},
    {"--exporter", Commande::Exporter, 3},
    {"--importer", Commande::Importer, 1},
    {"--imprimer", Commande::Imprimer, 2},
    {"--resultats", Commande::Resultats, 1},
}};

// Qt's own options (QGuiApplication, QApplication and the X11 platform),
// with one dash or two, and whether a value follows them (one may also be
// given as "-style=fusion").
constexpr std::array<std::string_view, 22> kOptionsQtAvecValeur{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle",
    "qwindowicon", "session", "style", "stylesheet", "display", "geometry", "title", "name",
    "font", "fn", "background", "bg", "foreground", "fg", "visual", "qdevicepixelratio"};
constexpr std::array<std::string_view, 7> kOptionsQtSeules{"reverse", "widgetcount", "nograb", "dograb",
                                                             "sync", "testability", "qmljsdebugger"};

// How many words a Qt option takes (itself included), 0 when it is not one.
std::size_t optionQt(std::string_view mot) {
    // The length test also protects the reads of `mot[1]`, here and in the caller: an empty word
    // or a lone "-" is no Qt option.
    if (mot.size() < 2 || mot[0] != '-') return 0;
    std::string_view nom = mot.substr(mot[1] == '-' ? 2 : 1);
    const std::size_t egal = nom.find('=');
    const bool valeurJointe = egal != std::string_view::npos;
    // With the value joined, the option is a single word: "-style=fusion" gives the name "style"
    // and returns 1, while "-style" returns 2 so that the word "fusion" is skipped with it.
    if (valeurJointe) nom = nom.substr(0, egal);
    for (std::string_view o : kOptionsQtAvecValeur)
        if (nom == o) return valeurJointe ? 1 : 2;
    for (std::string_view o : kOptionsQtSeules)
        if (nom == o) return 1;
    return 0;
}

// Starts from a fresh record, so flags and values read before the error are dropped.
LigneDeCommande erreur(std::string message) {
    LigneDeCommande l;
    l.commande = Commande::Erreur;
    l.erreur = std::move(message);
    return l;
}

}  // namespace

LigneDeCommande lireLigneDeCommande(const std::vector<std::string>& mots) {
    LigneDeCommande l;
    bool commandeLue = false;
    bool versionsDonnees = false;
    // The loop has no step of its own: each branch moves `i` past the words it used, or returns.
    for (std::size_t i = 0; i < mots.size();) {
        const std::string& mot = mots[i];
        if (mot == "--pour-la-machine") {
            l.pourLaMachine = true;
            ++i;
            continue;
        }
        if (mot == "--quitter-apres-affichage") {
            l.quitterApresAffichage = true;
            ++i;
            continue;
        }
        if (mot == "--versions") {
            if (i + 1 >= mots.size()) return erreur("« --versions » attend 1 valeur");
            const std::string& v = mots[i + 1];
            int n = 0;
            const auto [fin, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // The whole word must be the number: "3x" stops before the end, "+3" and an empty word
            // don't parse, and "27" is out of range.
            if (ec != std::errc() || fin != v.data() + v.size() || n < 1 || n > 26)
                return erreur("« --versions » attend un nombre de 1 à 26, pas « " + v + " »");
            // Kept apart from `l.versions`, because "--versions 1" leaves the same value as no
            // option and must still be refused without "--imprimer".
            versionsDonnees = true;
            l.versions = n;
            i += 2;
            continue;
        }
        const CommandeConnue* connue = nullptr;
        for (const CommandeConnue& c : kCommandes)
            if (mot == c.nom) connue = &c;
        if (connue) {
            if (commandeLue) return erreur("une seule commande à la fois : « " + mot + " » en plus");
            commandeLue = true;
            l.commande = connue->commande;
            // The command's values are the words that follow it, whatever
            // they look like (a file may be named "-x").
            if (mots.size() - i - 1 < connue->valeurs)
                return erreur("« " + mot + " » attend " + std::to_string(connue->valeurs) +
                              (connue->valeurs > 1 ? " valeurs" : " valeur"));
            // Values are taken without being looked at, so in "--exporter moodle 2 --importer" the
            // last word is the file, not a second command.
            l.valeurs.assign(mots.begin() + static_cast<std::ptrdiff_t>(i + 1),
                             mots.begin() + static_cast<std::ptrdiff_t>(i + 1 + connue->valeurs));
            i += 1 + connue->valeurs;
            continue;
        }
        if (const std::size_t n = optionQt(mot)) {
            // Only an option awaiting a separate value can fail here: "-style" as the last word
            // has n = 2 but one word left.
            if (i + n > mots.size()) return erreur("l'option « " + mot + " » attend une valeur");
            const std::string_view nom = std::string_view(mot).substr(mot[1] == '-' ? 2 : 1);
            // The "=" in the prefix keeps "platformtheme=..." from counting as "platform".
            if (nom == "platform" || nom.rfind("platform=", 0) == 0) l.plateformeQt = true;
            i += n;
            continue;
        }
        if (!mot.empty() && mot[0] == '-') return erreur("option inconnue : « " + mot + " »");
        return erreur("argument en trop : « " + mot + " »");
    }
    // Checked after the loop so that an option may stand before or after its command.
    if (l.pourLaMachine && l.commande != Commande::ChangerCode)
        return erreur("« --pour-la-machine » ne va qu'avec « --changer-code »");
    if (versionsDonnees && l.commande != Commande::Imprimer)
        return erreur("« --versions » ne va qu'avec « --imprimer »");
    if (l.quitterApresAffichage && l.commande != Commande::Fenetre)
        return erreur("« --quitter-apres-affichage » ne va qu'avec la fenêtre, sans autre commande");
    // `valeurs[0]` exists here, since this command is accepted only with its one value.
    if (l.commande == Commande::Resultats && l.valeurs[0] != "oui" && l.valeurs[0] != "non")
        return erreur("« --resultats » attend « oui » ou « non », pas « " + l.valeurs[0] + " »");
    return l;
}

LigneDeCommande lireLigneDeCommande(int argc, char** argv) {
    std::vector<std::string> mots;
    for (int i = 1; i < argc; ++i) mots.emplace_back(argv[i]);
    return lireLigneDeCommande(mots);
}

std::string usageLigneDeCommande() {
    return "usage : dov3                                         la fenêtre du programme\n"
           "        dov3 --changer-code [--pour-la-machine]      changer le code d'accès\n"
           "        dov3 --exporter moodle|gift NUMERO|tout FICHIER\n"
           "        dov3 --importer FICHIER\n"
           "        dov3 --imprimer NUMERO FICHIER.pdf [--versions N]\n"
           "                                                     N versions (A, B…), chacune avec son corrigé\n"
           "        dov3 --resultats oui|non                     enregistrer les résultats des tests ou non\n"
           "NUMERO est le rang du questionnaire dans le menu Test (1 pour « Tout ») ; "
           "chaque commande travaille dans le dossier courant.\n"
           "Les options de Qt (-platform, -style…) sont acceptées avec la fenêtre.\n";
}

int direErreurLigneDeCommande(const LigneDeCommande& l) {
    std::fprintf(stderr, "dov3 : %s\n%s", l.erreur.c_str(), usageLigneDeCommande().c_str());
    return 2;
}

// ChangerCode and Erreur also give nullopt, as the window does, so the caller has to tell these
// three apart by `commande`.
std::optional<int> lancerCommandeTerminal(const char* programme, const LigneDeCommande& l) {
    const char* nom = nullptr;
    switch (l.commande) {
        case Commande::Exporter: nom = "--exporter"; break;
        case Commande::Importer: nom = "--importer"; break;
        case Commande::Imprimer: nom = "--imprimer"; break;
        case Commande::Resultats: nom = "--resultats"; break;
        default: return std::nullopt;
    }
    std::vector<std::string> mots{programme ? programme : "dov3", nom};
    mots.insert(mots.end(), l.valeurs.begin(), l.valeurs.end());
    // One version is the default, so the option is passed on only for another number: 3 versions
    // of questionnaire 2 give "--imprimer 2 f.pdf --versions 3" after the program's name.
    if (l.commande == Commande::Imprimer && l.versions != 1) {
        mots.emplace_back("--versions");
        mots.push_back(std::to_string(l.versions));
    }
    // These pointers lead into the strings of `mots`, so `mots` must be complete before this point
    // and outlive the call below.
    std::vector<char*> argv;
    for (std::string& m : mots) argv.push_back(m.data());
    // The closing null follows the argv convention; `argc` is taken from `mots` and so doesn't
    // count it.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(mots.size());
    if (l.commande == Commande::Resultats) return commandeResultats(argc, argv.data());
    return commandeEchanges(argc, argv.data());
}

}  // namespace fenetres
