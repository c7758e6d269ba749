// Writes the demonstration catalogue: three short questionnaires for the
// workshop, saved by the program's own save code exactly as a teacher's
// "Enregistrer sur Disque" would save them (NbItem, Item, dovNB2.., dovQ2..,
// and "Tout" rebuilt in dovNB1 and dovQ1), and the pictures their questions
// show, drawn by code.
//
// Usage: generer_demo DOSSIER
//
// The default picture V.bmp is generer_vbmp's. The build's test regenerates
// the catalogue and compares every file with the committed demo/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <vector>

#include "dessin.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/journal.h"
#include "questionnaire/menu_memoire.h"
#include "questionnaire/questions.h"
#include "resultats/csv.h"

namespace {

namespace fs = std::filesystem;
using dov::Texte;
using namespace dov::litteraux;
using namespace outils;

// ---- the pictures (200 x 150)

constexpr int kLargeur = 200;
constexpr int kHauteur = 150;
const Couleur kCadre{170, 190, 210};

Forme segment(Point a, Point b, std::int64_t rayon, Couleur c) {
    return {[=](Point p) { return presDuSegment(p, a, b, rayon); }, c};
}
Forme disque(Point centre, std::int64_t rayon, Couleur c) {
    return {[=](Point p) { return dansLeDisque(p, centre, rayon); }, c};
}
Forme anneau(Point centre, std::int64_t exterieur, std::int64_t interieur, Couleur c) {
    return {[=](Point p) { return dansLeDisque(p, centre, exterieur) && !dansLeDisque(p, centre, interieur); }, c};
}
Forme rectangle(Point a, Point b, std::int64_t rayon, Couleur c) {
    return {[=](Point p) { return dansLeRectangle(p, a, b, rayon); }, c};
}
Forme polygone(std::vector<Point> sommets, Couleur c) {
    return {[s = std::move(sommets)](Point p) { return dansLePolygone(p, s); }, c};
}

// A broken line of dashes from a to b (whole pixels): plein pixels drawn,
// vide pixels left, along one axis.
void tirets(std::vector<Forme>& formes, Point a, Point b, int plein, int vide, std::int64_t rayon, Couleur c) {
    const bool horizontal = a.y == b.y;
    const std::int64_t debut = horizontal ? a.x : a.y;
    const std::int64_t fin = horizontal ? b.x : b.y;
    for (std::int64_t t = debut; t < fin; t += (plein + vide) * kEchelle) {
        const std::int64_t u = std::min(fin, t + plein * kEchelle);
        formes.push_back(horizontal ? segment({t, a.y}, {u, a.y}, rayon, c) : segment({a.x, t}, {a.x, u}, rayon, c));
    }
}

// A warning sign: a yellow triangle with a black border, a lightning bolt.
Image dessinerDanger() {
    const Couleur noir{28, 28, 28};
    const Couleur jaune{250, 204, 20};
    return dessiner(kLargeur, kHauteur, {252, 250, 244}, {236, 232, 220},
                    {
                        // The border's rounded corners: the triangle drawn fat.
                        segment(px(100, 14), px(18, 134), 7 * kEchelle, noir),
                        segment(px(18, 134), px(182, 134), 7 * kEchelle, noir),
                        segment(px(182, 134), px(100, 14), 7 * kEchelle, noir),
                        polygone({px(100, 14), px(18, 134), px(182, 134)}, noir),
                        polygone({px(100, 34), px(36, 126), px(164, 126)}, jaune),
                        polygone({px(110, 52), px(82, 96), px(99, 96), px(88, 120), px(120, 80), px(103, 80),
                                  px(118, 52)},
                                 noir),
                    },
                    kCadre);
}

// A mains plug seen from the side, its body cracked.
Image dessinerPrise() {
    const Couleur metal{176, 178, 186};
    const Couleur corps{238, 238, 234};
    const Couleur ombre{150, 150, 146};
    const Couleur cable{58, 58, 62};
    return dessiner(kLargeur, kHauteur, {236, 243, 250}, {206, 222, 238},
                    {
                        // The cable leaves the back and bends down.
                        segment(px(150, 75), px(172, 75), 6 * kEchelle, cable),
                        segment(px(172, 75), px(190, 134), 6 * kEchelle, cable),
                        // Two round pins.
                        segment(px(18, 64), px(64, 64), 5 * kEchelle, metal),
                        segment(px(18, 86), px(64, 86), 5 * kEchelle, metal),
                        // The front plate, the body and its back.
                        rectangle(px(58, 44), px(74, 106), 4 * kEchelle, ombre),
                        rectangle(px(68, 40), px(150, 110), 14 * kEchelle, ombre),
                        rectangle(px(70, 42), px(148, 108), 13 * kEchelle, corps),
                        rectangle(px(146, 60), px(162, 90), 4 * kEchelle, cable),
                        // The crack.
                        segment(px(104, 42), px(112, 60), 9, cable),
                        segment(px(112, 60), px(100, 74), 9, cable),
                        segment(px(100, 74), px(114, 92), 9, cable),
                        segment(px(100, 74), px(92, 82), 9, cable),
                    },
                    kCadre);
}

// A protective glove, fingers up.
Image dessinerGant() {
    const Couleur bord{20, 58, 120};
    const Couleur gant{52, 120, 206};
    const Couleur manchette{30, 86, 168};
    std::vector<Forme> formes;
    // Each part twice: fat in the border colour, then in its own.
    auto partie = [&](int marge, Couleur c) {
        const std::int64_t m = marge * kEchelle;
        formes.push_back(segment(px(82, 64), px(80, 26), 9 * kEchelle + m, c));
        formes.push_back(segment(px(98, 60), px(98, 16), 9 * kEchelle + m, c));
        formes.push_back(segment(px(114, 62), px(116, 22), 9 * kEchelle + m, c));
        formes.push_back(segment(px(128, 70), px(134, 38), 8 * kEchelle + m, c));
        formes.push_back(segment(px(76, 100), px(50, 66), 10 * kEchelle + m, c));
        formes.push_back(rectangle({px(70, 56).x - m, px(70, 56).y - m}, {px(140, 122).x + m, px(140, 122).y + m},
                                   14 * kEchelle + m, c));
    };
    partie(2, bord);
    partie(0, gant);
    formes.push_back(rectangle(px(66, 114), px(144, 142), 4 * kEchelle, bord));
    formes.push_back(rectangle(px(68, 116), px(142, 140), 3 * kEchelle, manchette));
    formes.push_back(segment(px(72, 128), px(138, 128), 10, gant));
    return dessiner(kLargeur, kHauteur, {244, 248, 244}, {214, 230, 216}, formes, kCadre);
}

// A drawing of a plate with a hole: outline, centre lines, two dimensions.
Image dessinerPlan() {
    const Couleur trait{24, 34, 64};
    const Couleur fin{70, 82, 120};
    const Couleur axe{178, 48, 48};
    const std::int64_t epais = 12;  // in eighths of a pixel
    const std::int64_t mince = 5;
    std::vector<Forme> formes;
    // Centre lines, dash and dot.
    for (int x = 38; x < 162; x += 16) {
        formes.push_back(segment(px(x, 75), px(x + 9, 75), mince, axe));
        formes.push_back(disque(px(x + 12, 75), mince + 2, axe));
    }
    for (int y = 30; y < 122; y += 16) {
        formes.push_back(segment(px(100, y), px(100, y + 9), mince, axe));
        formes.push_back(disque(px(100, y + 12), mince + 2, axe));
    }
    // The outline and the hole.
    formes.push_back(segment(px(50, 40), px(150, 40), epais, trait));
    formes.push_back(segment(px(150, 40), px(150, 110), epais, trait));
    formes.push_back(segment(px(150, 110), px(50, 110), epais, trait));
    formes.push_back(segment(px(50, 110), px(50, 40), epais, trait));
    formes.push_back(anneau(px(100, 75), 19 * kEchelle + epais, 19 * kEchelle - epais, trait));
    // A hidden edge: a groove on the back of the plate.
    tirets(formes, px(56, 100), px(146, 100), 6, 4, mince, fin);
    // The width below, the height on the right: extension lines, the
    // dimension line, an arrowhead at each end.
    formes.push_back(segment(px(50, 114), px(50, 136), mince, fin));
    formes.push_back(segment(px(150, 114), px(150, 136), mince, fin));
    formes.push_back(segment(px(50, 130), px(150, 130), mince, fin));
    formes.push_back(polygone({px(50, 130), px(60, 126), px(60, 134)}, fin));
    formes.push_back(polygone({px(150, 130), px(140, 126), px(140, 134)}, fin));
    formes.push_back(segment(px(154, 40), px(180, 40), mince, fin));
    formes.push_back(segment(px(154, 110), px(180, 110), mince, fin));
    formes.push_back(segment(px(174, 40), px(174, 110), mince, fin));
    formes.push_back(polygone({px(174, 40), px(170, 50), px(178, 50)}, fin));
    formes.push_back(polygone({px(174, 110), px(170, 100), px(178, 100)}, fin));
    return dessiner(kLargeur, kHauteur, {252, 252, 246}, {244, 244, 236}, formes, kCadre);
}

// ---- the questionnaires

struct QuestionDemo {
    std::int32_t codeJuste;
    Texte question;
    Texte image;
    Texte aide;
    std::vector<Texte> reponses;
};

struct QuestionnaireDemo {
    Texte titre;
    std::vector<QuestionDemo> questions;
};

// Texts are as the editor stores them: a line break typed in a box is CR LF,
// and a help box left empty gives one blank.
std::vector<QuestionnaireDemo> catalogue() {
    return {
        {"Sécurité électrique"_t,
         {
             {111,
              "Avant d'intervenir sur une installation électrique, que faut-il faire ?"_t,
              "danger.bmp",
              "Consigner une installation, c'est :\r\n"
              "- la séparer du réseau ;\r\n"
              "- condamner l'appareil de coupure ;\r\n"
              "- l'identifier ;\r\n"
              "- vérifier l'absence de tension (VAT)."_t,
              {"Couper le courant"_t,
               "Vérifier l'absence de tension"_t,
               "Poser cadenas et pancarte"_t,
               "Travailler vite"_t,
               "Garder ses bagues"_t}},
             {1,
              "Ce pictogramme signale :"_t,
              "danger.bmp",
              "Triangle jaune bordé de noir : un avertissement.\r\nL'éclair désigne le risque électrique."_t,
              {"un danger électrique"_t, "une sortie de secours"_t, "un risque d'incendie"_t}},
             {100,
              "Le boîtier d'une fiche est fendu.\r\nQue faites-vous ?"_t,
              "prise.bmp",
              "Un boîtier fendu peut laisser toucher une partie sous tension.\r\n"
              "On retire l'appareil du service et on prévient le responsable."_t,
              {"Je l'utilise avec prudence"_t,
               "Je la répare avec du ruban adhésif"_t,
               "Je ne l'utilise plus et je la signale"_t}},
             {10,
              "On peut remplacer un fusible fondu par un morceau de fil de cuivre."_t,
              "V.bmp",
              "Le fusible est calibré pour fondre avant que les fils ne chauffent.\r\n"
              "Un fil de cuivre ne protège plus l'installation."_t,
              {"Vrai", "Faux"}},
             {1001,
              "Une personne est électrisée et reste en contact avec l'appareil. Que faites-vous ?"_t,
              "V.bmp",
              "Ne touchez jamais la victime tant que le courant n'est pas coupé.\r\n"
              "Protéger, alerter, secourir."_t,
              {"Je coupe le courant"_t,
               "Je la tire par le bras"_t,
               "Je lui jette de l'eau"_t,
               "J'alerte les secours (15, 18, 112)"_t}},
         }},
        {"Hygiène à l'atelier"_t,
         {
             {111,
              "Quand faut-il se laver les mains ?"_t,
              "V.bmp",
              "Les mains portent les salissures et les produits jusqu'à la bouche et aux yeux."_t,
              {"Avant de manger"_t,
               "Après être passé aux toilettes"_t,
               "Après avoir touché huiles ou solvants"_t,
               "Seulement le vendredi soir"_t}},
             // The picture's name is not written as the file is: the program
             // finds a picture whatever the case of its name, as on Windows.
             {10,
              "Pour manipuler un solvant, quels gants choisir ?"_t,
              "GANTS.BMP",
              "Des gants résistant aux produits chimiques (nitrile, néoprène…).\r\n"
              "La fiche de données de sécurité du produit indique ceux qui conviennent."_t,
              {"Des gants de laine"_t,
               "Des gants en nitrile ou néoprène"_t,
               "Aucun : il suffit de se rincer"_t}},
             {1,
              "Où jeter les chiffons imbibés d'huile ou de solvant ?"_t,
              "V.bmp",
              "Des chiffons gras en tas peuvent s'enflammer seuls."_t,
              {"Dans une poubelle métallique fermée"_t,
               "En tas dans un coin"_t,
               "Dans la poche de sa blouse"_t,
               "Dans la corbeille à papier"_t}},
             {11,
              "De l'huile est renversée sur le sol. Que faut-il faire ?"_t,
              "V.bmp",
              "Une flaque d'huile est une cause fréquente de chute."_t,
              {"Baliser la zone"_t,
               "Absorber, puis nettoyer"_t,
               "Attendre que ça sèche"_t}},
             {1,
              "Cheveux attachés, pas de bijoux, manches ajustées.\r\nPourquoi ?"_t,
              "V.bmp",
              " ",
              {"Ne pas être happé par une machine"_t, "Pour l'élégance"_t}},
         }},
        {"Lecture de plans"_t,
         {
             {1,
              "Sur ce dessin, les traits fins terminés par des flèches sont :"_t,
              "plan.bmp",
              "Une ligne de cote porte la dimension ; les lignes d'attache\r\nla relient au contour."_t,
              {"des lignes de cote"_t, "des arêtes cachées"_t, "des axes"_t}},
             {10,
              "Sur ce dessin, que représente le trait en tirets ?"_t,
              "plan.bmp",
              "Trait interrompu fin : arête ou contour caché."_t,
              {"Une arête vue"_t, "Une arête cachée"_t, "Un axe"_t, "Une ligne de cote"_t}},
             {11,
              "Le trait mixte fin (un trait, un point) sert à dessiner :"_t,
              "plan.bmp",
              "Trait mixte fin : axes et plans de symétrie."_t,
              {"un axe de symétrie"_t, "l'axe d'un trou"_t, "une arête vue"_t, "des hachures"_t}},
             {101,
              "Que signifie l'échelle 1:2 ?"_t,
              "V.bmp",
              "Échelle 1:2 : une réduction. Les cotes, elles, donnent toujours\r\nles vraies dimensions."_t,
              {"Dessin deux fois plus petit"_t,
               "Dessin deux fois plus grand"_t,
               "1 cm dessiné = 2 cm réels"_t,
               "1 cm dessiné = 0,5 cm réel"_t,
               "Cotes divisées par deux"_t}},
             {1,
              "Sans autre indication, en quelle unité sont les cotes d'un dessin de mécanique ?"_t,
              "plan.bmp",
              "En dessin industriel, les cotes sont en millimètres."_t,
              {"En millimètres"_t, "En centimètres"_t, "En mètres"_t, "En pouces"_t}},
         }},
    };
}

bool ecrire(const fs::path& p, const std::string& octets) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    f.close();
    return static_cast<bool>(f);
}

// The template of a spreadsheet of questions (README, "Échanger"): the
// columns the import reads, in the results' CSV dialect, with three example
// rows a teacher replaces by their own.
bool ecrireModeleTableur() {
    std::string csv(dov::resultats::kBom);
    const std::vector<std::vector<std::string>> lignes = {
        {"Question", "Réponse 1", "Réponse 2", "Réponse 3", "Réponse 4", "Réponse 5", "Réponses justes", "Image", "Aide",
         "Questionnaire"},
        {"Quelle est la tension du secteur en France ?", "110 V", "230 V", "400 V", "", "", "2", "prise.bmp",
         "La tension du secteur est de 230 V entre phase et neutre.", "Mes questions"},
        {"Quels équipements protègent les mains ?", "Des gants adaptés", "Une crème", "Des gants isolants", "", "",
         "1 3", "gants.bmp", "Une crème ne protège de rien.", "Mes questions"},
        {"Que signifie ce pictogramme ?\n(une case peut tenir sur plusieurs lignes)", "Danger électrique",
         "Sortie de secours", "", "", "", "1", "danger.bmp", "", "Mes questions"},
    };
    for (const auto& l : lignes) csv += dov::resultats::ligneCsv(l);
    return ecrire("modele-questions.csv", csv);
}

bool signaler(const dov::Avis& avis) {
    for (const Texte& m : avis) std::fprintf(stderr, "generer_demo : %s\n", m.enUtf8().c_str());
    return avis.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage : %s DOSSIER\n", argc > 0 ? argv[0] : "generer_demo");
        return 2;
    }
    std::error_code ec;
    fs::create_directories(argv[1], ec);
    fs::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "generer_demo : impossible d'aller dans %s\n", argv[1]);
        return 1;
    }

    const struct {
        const char* nom;
        Image (*dessin)();
    } images[] = {{"danger.bmp", dessinerDanger},
                  {"prise.bmp", dessinerPrise},
                  {"gants.bmp", dessinerGant},
                  {"plan.bmp", dessinerPlan}};
    for (const auto& i : images) {
        if (!ecrire(i.nom, fichierBmp(i.dessin()))) {
            std::fprintf(stderr, "generer_demo : impossible d'enregistrer %s\n", i.nom);
            return 1;
        }
    }

    if (!ecrireModeleTableur()) {
        std::fprintf(stderr, "generer_demo : impossible d'enregistrer modele-questions.csv\n");
        return 1;
    }

    // A teacher's session: each questionnaire is created, its questions are
    // added, and it is saved, which also writes the catalogue and rebuilds
    // "Tout".
    dov::reinitialiserEtat();
    dov::MenuEnMemoire menu;
    dov::menuTest = &menu;
    dov::itemsTest[0] = menu.tout();
    bool bon = true;
    int k = 1;
    for (const QuestionnaireDemo& q : catalogue()) {
        ++k;
        dov::EntreeTest* e = menu.creerEntree(q.titre);
        menu.ajouterEntree(e);
        dov::itemsTest[static_cast<std::size_t>(k - 1)] = e;
        dov::nbQuestionnaires = k;
        dov::questionnaireCourant = k;
        dov::composerNoms(k);
        dov::viderListe();
        for (const QuestionDemo& x : q.questions) dov::ajouterQuestion(x.codeJuste, x.question, x.image, x.aide, x.reponses);
        bon = signaler(dov::enregistrerQuestionnaire()) && bon;
    }
    dov::menuTest = nullptr;
    dov::reinitialiserEtat();
    // The folder's lock file and journal are made by the first run of the
    // program in a folder; the shipped catalogue holds only its data files.
    fs::remove(dov::journal::kVerrou, ec);
    fs::remove(dov::journal::kJournal, ec);
    return bon ? 0 : 1;
}
