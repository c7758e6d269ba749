// Screenshots of the real windows, for README.md: the program is started on a
// copy of the demonstration catalogue, driven as a user would drive it, and
// each window is saved as a PNG file. Also saves the program's icon at the
// sizes that the desktop menus use.
//
// Usage: captures DOSSIER_DEMO SORTIE
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, so
// no screen is needed. The main window and the editor are given a fixed
// restored size instead of being maximised, so that the pictures do not
// depend on a screen. Writes into SORTIE:
//   ecran-principal.png   the main window at start
//   ecran-test-juste.png  a question of a test answered right ("JUSTE")
//   ecran-aide.png        the help window of that question
//   ecran-editeur.png     the question editor ("Modifier une Question")
//   ecran-reglages.png    "Réglages du questionnaire…", answers shuffled
//   icones/dov-N.png      the icon, N x N pixels
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "fenetres/Aide.h"
#include "fenetres/DOV03.h"
#include "fenetres/DOVfeuille03.h"
#include "fenetres/ReglagesQuestionnaire.h"
#include "fenetres/demarrage.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/questions.h"
#include "vcl/essai.h"
#include "vcl/formes.h"
#include "vcl/reglages.h"
#include "vcl/zoom.h"

namespace {

namespace fs = std::filesystem;
using dov::Texte;
using namespace fenetres;

// The size of the main window and of the editor in the pictures, menu bar
// included: room for every control of their layout.
constexpr int kLargeur = 640;
constexpr int kHauteur = 464;

// The code that unlocks editing when none was ever chosen.
constexpr const char* kCodeParDefaut = "Bravoul";

[[noreturn]] void echouer(const std::string& message) { throw std::runtime_error(message); }

// A path as the layer takes file names.
Texte nomDe(const fs::path& p) {
    const std::u8string u = p.u8string();
    return Texte::depuisUtf8(std::string(u.begin(), u.end()));
}

// A directory of its own under the system's temporary directory.
fs::path dossierTemporaire() {
    std::random_device hasard;
    for (int essai = 0; essai < 100; ++essai) {
        const fs::path p = fs::temp_directory_path() / ("dov-captures-" + std::to_string(hasard()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) return p;
    }
    echouer("impossible de créer un dossier temporaire");
}

// Every box that a command showed is a failure here: the pictures must show
// the program working.
void verifierAucuneBoite(const char* etape) {
    for (const auto& b : vcl::essai::boites())
        echouer(std::string(etape) + " : une boîte s'est ouverte : " + b.message.enUtf8());
}

void enregistrer(const vcl::TForm& forme, const fs::path& fichier) {
    if (!vcl::capturer(forme, nomDe(fichier))) echouer("impossible d'enregistrer " + fichier.string());
    std::printf("%s\n", fichier.string().c_str());
}

void tailleFixe(vcl::TForm& forme) {
    forme.setWindowState(vcl::TWindowState::wsNormal);
    forme.setBoundsRestaures(0, 0, kLargeur, kHauteur);
    vcl::Application->ProcessMessages();
}

void cocherJustes() {
    for (int i = 1; i <= 5; ++i) Form1->caseReponse(i)->setChecked(dov::reponseJuste(dov::courante->codeJuste, i));
}

// The help window opened last.
TForm3* derniereAide() {
    for (int i = Form1->ComponentCount() - 1; i >= 0; --i)
        if (auto* a = dynamic_cast<TForm3*>(Form1->Components(i))) return a;
    return nullptr;
}

void capturerFenetres(const fs::path& sortie) {
    creerFenetres();
    TForm1* f = Form1;
    tailleFixe(*f);
    verifierAucuneBoite("démarrage");
    enregistrer(*f, sortie / "ecran-principal.png");

    // A test of the first questionnaire. The test shuffles its questions by
    // the clock; for a picture that is the same at every run, the questions
    // are then put back in their saved order and the first one is shown, as
    // a shuffle that keeps it first would have.
    f->Test1->Items(1)->Click();
    dov::chargerQuestionnaire(dov::nomNB, dov::nomQ);
    for (int i = 1; i <= 5; ++i) f->caseReponse(i)->setChecked(false);
    f->afficherQuestion(&dov::premiereQuestion);
    cocherJustes();
    f->Button2->Click();
    if (f->Label7->Caption() != "JUSTE") echouer("la réponse juste n'a pas donné « JUSTE »");
    verifierAucuneBoite("test");
    enregistrer(*f, sortie / "ecran-test-juste.png");

    f->Button3->Click();
    TForm3* aide = derniereAide();
    if (!aide) echouer("la fenêtre d'aide ne s'est pas ouverte");
    vcl::Application->ProcessMessages();
    enregistrer(*aide, sortie / "ecran-aide.png");
    aide->Close();

    // The test to its end, which gives the "A propos" menu back.
    f->Button2->Click();
    for (int tour = 0; f->Button2->Visible() && tour < 100; ++tour) {
        cocherJustes();
        f->Button2->Click();
        f->Button2->Click();
    }
    if (f->Button2->Visible()) echouer("le test ne s'est pas terminé");

    // Editing: the default code, a double click, the questionnaire chosen
    // (it is only loaded), then "Modifier une Question".
    f->Code1->Click();
    f->Edit1->setText(kCodeParDefaut);
    f->Edit1->DblClick();
    if (!f->Edition1->Enabled()) echouer("le code par défaut n'ouvre pas le menu Edition");
    f->Test1->Items(1)->Click();
    f->Editeur1->Click();
    if (!Form2) echouer("l'éditeur de questions ne s'est pas ouvert");
    tailleFixe(*Form2);
    verifierAucuneBoite("éditeur");
    enregistrer(*Form2, sortie / "ecran-editeur.png");

    // "Réglages du questionnaire…" for the same questionnaire, as a teacher
    // fills it in: answers shuffled (which offers the list of questions that
    // keep their order, the last one ticked), three questions drawn, the right
    // answer shown after three wrong tries, the review offered. Cancelled:
    // the copy of the demo keeps no setting.
    bool reglagesVus = false;
    TFormReglages::pendantLaFenetre = [&](TFormReglages& r) {
        r.Show();
        vcl::Application->ProcessMessages();
        // Clicked, as a teacher does: the list of questions comes alive.
        if (!r.CheckBox1->Checked()) r.CheckBox1->Click();
        r.ComboBox1->setItemIndex(std::min(3, static_cast<int>(r.ComboBox1->Items().size()) - 1));
        r.ComboBox2->setItemIndex(3);
        r.CheckBox2->setChecked(true);
        if (r.Liste1->Count() > 0) r.Liste1->setChecked(r.Liste1->Count() - 1, true);
        vcl::Application->ProcessMessages();
        enregistrer(r, sortie / "ecran-reglages.png");
        r.Hide();
        reglagesVus = true;
    };
    vcl::essai::repondreModale(vcl::mrCancel);
    auto* entree = dynamic_cast<vcl::TMenuItem*>(f->FindComponent("Reglagesduquestionnaire1"));
    if (!entree) echouer("l'entrée « Réglages du questionnaire… » manque");
    entree->Click();
    TFormReglages::pendantLaFenetre = nullptr;
    if (!reglagesVus) echouer("la fenêtre des réglages ne s'est pas ouverte");
    verifierAucuneBoite("réglages");

    detruireFenetres();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage : %s DOSSIER_DEMO SORTIE\n", argc > 0 ? argv[0] : "captures");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM") || !*std::getenv("QT_QPA_PLATFORM")) {
#ifdef _WIN32
        _putenv_s("QT_QPA_PLATFORM", "offscreen");
#else
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    }
    std::error_code ec;
    const fs::path demo = fs::absolute(argv[1]);
    const fs::path sortie = fs::absolute(argv[2]);
    fs::create_directories(sortie / "icones", ec);
    if (ec) echouer("impossible de créer " + (sortie / "icones").string());

    // The program works in a copy of the demonstration catalogue, with
    // settings of its own, so that the access code is the default one.
    const fs::path travail = dossierTemporaire();
    for (const auto& e : fs::directory_iterator(demo, ec))
        fs::copy_file(e.path(), travail / e.path().filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) echouer("impossible de copier " + demo.string());
    const fs::path avant = fs::current_path();
    fs::current_path(travail);

    int code = 0;
    {
        vcl::TApplication application(argc, argv);
        application.Initialize();
        vcl::reglages::utiliserFichier(nomDe(travail / "reglages.ini"));
        vcl::zoom::utiliserFichier(nomDe(travail / "reglages.ini"));
        // Boxes are recorded instead of waiting for a click that would never
        // come on the offscreen platform.
        vcl::essai::activer();
        try {
            capturerFenetres(sortie);
            for (int t : {16, 24, 32, 48, 64, 128}) {
                const fs::path p = sortie / "icones" / ("dov-" + std::to_string(t) + ".png");
                if (!vcl::enregistrerIconeProgramme(t, nomDe(p))) echouer("impossible d'enregistrer " + p.string());
                std::printf("%s\n", p.string().c_str());
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "captures : %s\n", e.what());
            if (Form1) detruireFenetres();
            code = 1;
        }
    }

    fs::current_path(avant);
    fs::remove_all(travail, ec);
    return code;
}
