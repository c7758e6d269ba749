#include "fenetres/DOV03.h"
#include "fenetres/construction.h"

#include <algorithm>

#include "fenetres/Aide.h"
#include "fenetres/annonces.h"
#include "fenetres/AproposUnit1.h"
#include "fenetres/DOVfeuille03.h"
#include "fenetres/Echanges.h"
#include "fenetres/editeurs.h"
#include "fenetres/finalement.h"
#include "fenetres/modifications_en_cours.h"
#include "fenetres/clavier.h"
#include "fenetres/lecteur_ecran.h"
#include "fenetres/menu_partage.h"
#include "fenetres/suiviResultats.h"
#include "fenetres/deroulement.h"
#include "fenetres/ReglagesQuestionnaire.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/maintenance.h"
#include "questionnaire/melange.h"
#include "vcl/reglages.h"

namespace fenetres {

using namespace dov;
using namespace construction;

TForm1* Form1 = nullptr;

namespace {

TMenuItem* entree(TComponent* owner, TMenuItem* menu, const char* nom, const Texte& caption,
                  TNotifyEvent clic) {
    TMenuItem* e = new TMenuItem(owner);
    e->setName(nom);
    e->setCaption(caption);
    e->OnClick = std::move(clic);
    if (menu) menu->Add(e);
    return e;
}

// A title is held in a 256-byte buffer in the catalogue files' readers.
Texte messageTitreTropLong() {
    return "Le titre est trop long : il ne peut pas dépasser 255 caractères."_t;
}

Texte messageCataloguePlein() {
    return "Le menu Test est plein : il ne peut pas compter plus de 49 questionnaires."_t;
}

Texte titreDeLEntree(int k) {
    if (k < 1 || k > kMaxQuestionnaires || !itemsTest[static_cast<std::size_t>(k - 1)]) return Texte();
    return itemsTest[static_cast<std::size_t>(k - 1)]->titre();
}

Texte messageNonLu(const Texte& titre) {
    return "Les fichiers du questionnaire « "_t + titre +
           " » n'ont pas pu être lus : aucun questionnaire n'est ouvert et rien n'est enregistré, pour ne pas "
           "remplacer ses questions par une liste vide. Choisissez de nouveau un questionnaire dans le menu Test."_t;
}

Texte messageCatalogueIncomplet() {
    return "Le catalogue de ce dossier n'a pas pu être lu en entier au démarrage : l'édition reste fermée, pour ne "
           "rien écrire par-dessus. Relancez le programme."_t;
}

}  // namespace

TForm1::TForm1(TForm* owner) : TForm(owner) {
    setName("Form1");
    setCaption("Lycée Tarvinel Valdorne 99000"_t);
    setBoundsRestaures(189, 64, 451, 304);
    setWindowState(TWindowState::wsMaximized);
    setFontForme(police(clBlack, 11));
    setIcone("programme");

    const TFont violet = police(clPurple, 13);
    Label1 = etiquette(this, "Label1", 40, 328, 166, 16, "Nombre de réponses justes"_t);
    Label1->setFont(violet);
    Label2 = etiquette(this, "Label2", 56, 357, 131, 16, "Nombre de Questions");
    Label2->setFont(violet);
    Label3 = etiquette(this, "Label3", 56, 389, 105, 16, "Nombre d'erreurs");
    Label3->setFont(violet);
    Label4 = etiquette(this, "Label4", 214, 329, 6, 13, "0");
    Label5 = etiquette(this, "Label5", 214, 361, 6, 13, "0");
    Label6 = etiquette(this, "Label6", 214, 391, 6, 13, "0");

    Image1 = placer<TImage>(this, "Image1", 17, 128, 350, 200);
    Image1->setAutoSize(true);
    Image1->dessinerUni(350, 200, clSilver);

    Label7 = etiquette(this, "Label7", 312, 332, 57, 24, "FAUX");
    Label7->setTransparent(false);
    Label7->setColor(clRed);
    Label7->setFont(police(clBlack, 19, true));
    Label7->Hide();
    Label8 = etiquette(this, "Label8", 64, 134, 129, 24, "Entrer le code :");
    Label8->setFont(police(clRed, 19));
    Label8->Hide();
    Label9 = etiquette(this, "Label9", 64, 157, 138, 18, "puis double Clicker");
    Label9->setFont(police(clRed, 13, true));
    Label9->Hide();
    Label10 = etiquette(this, "Label10", 520, 0, 65, 24, "1");
    Label10->setFont(police(clRed, 19, true));
    Label10->Hide();
    Label11 = etiquette(this, "Label11", 400, 0, 109, 24, "question N°"_t);
    Label11->setFont(police(clRed, 19, true));
    Label11->Hide();

    Memo1 = placer<TMemo>(this, "Memo1", 24, 0, 329, 121);
    Memo1->setFont(police(clRed, 19, true));
    placerReponses(*this);
    for (TMemo* m : {Memo1, Memo2, Memo3, Memo4, Memo5, Memo6}) {
        m->setReadOnly(true);
        m->setWordWrap(true);
        m->Hide();
    }
    for (int i = 1; i <= 5; ++i) caseReponse(i)->Hide();

    Button1 = placer<TButton>(this, "Button1", 360, 376, 75, 25);
    Button1->setCaption("Suivant");
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2 = placer<TButton>(this, "Button2", 440, 376, 75, 25);
    Button2->setCaption("suite");
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3 = placer<TButton>(this, "Button3", 440, 16, 75, 25);
    Button3->setCaption("Aide");
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    Button4 = placer<TButton>(this, "Button4", 272, 376, 75, 25);
    Button4->setCaption("Supprimer");
    Button4->OnClick = [this](TObject* s) { Button4Click(s); };
    Button5 = placer<TButton>(this, "Button5", 528, 376, 75, 25);
    Button5->setCaption("OK");
    Button5->setFont(police(clGreen, 19, true));
    Button5->OnClick = [this](TObject* s) { Button5Click(s); };
    for (TButton* b : {Button1, Button2, Button3, Button4, Button5}) b->Hide();

    Edit1 = placer<TEdit>(this, "Edit1", 64, 176, 137, 21);
    // The access code is never shown as it is typed.
    Edit1->setMasque(true);
    Edit1->OnDblClick = [this](TObject* s) { Edit1DblClick(s); };
    Edit1->Hide();
    Edit2 = placer<TEdit>(this, "Edit2", 216, 144, 137, 21);
    Edit2->OnDblClick = [this](TObject* s) { Edit2DblClick(s); };
    Edit2->Hide();

    setOrdreTabulation({Memo1, Memo2, Memo3, Memo4, Memo5, Memo6, Button1, Button2, Button3, CheckBox1,
                        CheckBox2, CheckBox3, CheckBox4, CheckBox5, Edit1, Button4, Button5, Edit2});

    MainMenu1 = new TMainMenu(this);
    MainMenu1->setName("MainMenu1");
    TMenuItem* barre = MainMenu1->Items();
    Edition1 = entree(this, barre, "Edition1", "&Edition", nullptr);
    // Locked from its creation: whatever start-up does, editing waits for
    // the code.
    Edition1->setEnabled(false);
    Nouveauquestionnaire1 =
        entree(this, Edition1, "Nouveauquestionnaire1", "Nouveau questionnaire (il faudra ensuite enregistrer)",
               [this](TObject* s) { Nouveauquestionnaire1Click(s); });
    NouveauQuestionnairepartirdunancien1 = entree(
        this, Edition1, "NouveauQuestionnairepartirdunancien1",
        "Nouveau Questionnaire à partir d'un ancien (il faudra ensuite enregistrer)"_t,
        [this](TObject* s) { NouveauQuestionnairepartirdunancien1Click(s); });
    Supprimerunquestionnaire1 = entree(this, Edition1, "Supprimerunquestionnaire1", "Supprimer un questionnaire",
                                       [this](TObject* s) { Supprimerunquestionnaire1Click(s); });
    EditerlesQuestions1 = entree(this, Edition1, "EditerlesQuestions1", "Editer les Questions Sans modification",
                                 [this](TObject* s) { EditerlesQuestions1Click(s); });
    AjouteruneQuestion1 =
        entree(this, Edition1, "AjouteruneQuestion1", "Ajouter une Question nouvelle (il faudra ensuite enregistrer)",
               [this](TObject* s) { AjouteruneQuestion1Click(s); });
    fprintf1 = entree(this, Edition1, "fprintf1", "Enregistrer sur Disque", [this](TObject* s) { fprintf1Click(s); });
    Editeur1 = entree(this, Edition1, "Editeur1", "Modifier une Question (il faudra ensuite enregistrer)",
                      [this](TObject* s) { Editeur1Click(s); });
    Supprimerunequestion1 =
        entree(this, Edition1, "Supprimerunequestion1", "Supprimer une question (il faudra sauvegarder ensuite) ",
               [this](TObject* s) { Supprimerunequestion1Click(s); });
    DcalerItemverslehaut1 = entree(this, Edition1, "DcalerItemverslehaut1", "Décaler Item vers le haut"_t,
                                   [this](TObject* s) { DcalerItemverslehaut1Click(s); });
    DcalerItemverslebas1 = entree(this, Edition1, "DcalerItemverslebas1", "Décaler Item vers le bas"_t,
                                  [this](TObject* s) { DcalerItemverslebas1Click(s); });
    ajouterMenuEchanges(*this);

    Test1 = entree(this, barre, "Test1", "Test", nullptr);
    Tout1 = new TEntreeTest(this);
    Tout1->setName("Tout1");
    Tout1->setMnemoniques(false);
    Tout1->setCaption("Tout");
    Tout1->OnClick = [this](TObject* s) { Tout1Click(s); };
    Test1->Add(Tout1);

    Apropos1 = entree(this, barre, "Apropos1", "A propos", nullptr);
    version1 = entree(this, Apropos1, "version1", "version", [this](TObject* s) { version1Click(s); });
    Code1 = entree(this, Apropos1, "Code1", "Code", [this](TObject* s) { Code1Click(s); });
    setMenu(MainMenu1);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnCloseQuery = [this](TObject* s, bool& peutFermer) { FormCloseQuery(s, peutFermer); };
    OnDblClick = [this](TObject* s) { FormDblClick(s); };
    menuTest = this;
    ajouterMenuResultats(*this);
    ajouterMenuReglages(*this);
    annonces::installer(*this);
    clavier::installer(*this);
    lecteurEcran::nommer(*this);
}

TForm1::~TForm1() {
    resultatsFermeture();
    deroulement::oublier();
    if (menuTest == this) menuTest = nullptr;
}

TMemo* TForm1::memoReponse(int i) const {
    TMemo* const m[] = {Memo2, Memo3, Memo4, Memo5, Memo6};
    return m[i - 1];
}

TCheckBox* TForm1::caseReponse(int i) const {
    TCheckBox* const c[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5};
    return c[i - 1];
}

void TForm1::montrerAvis(const Avis& avis) {
    for (const Texte& message : avis) boiteInformation(message);
}

// ---------------------------------------------------------------------------
// Start-up and the About dialog

void TForm1::FormCreate(TObject*) {
    derniere = &premiereQuestion;
    courante = &premiereQuestion;
    premiereQuestion.suivante = nullptr;
    itemsTest[0] = Tout1;
    try {
        montrerAvis(lireCatalogue());
    } catch (...) {
        // A read cut short: the count follows the menu, and editing stays
        // closed for this run, since a save would write the catalogue
        // without the entries that were not read.
        nbQuestionnaires = std::max(1, nombreEntrees());
        catalogueIncomplet = true;
        throw;
    }
    numeroQuestion = 1;
    Edition1->setEnabled(false);
}

void TForm1::FormDblClick(TObject*) {}

void TForm1::FormCloseQuery(TObject*, bool& CanClose) {
    // An empty add editor holds nothing to lose; one with a question being
    // written waits for the teacher.
    fermerAjoutsVides(*this);
    if (attendreAjouts(*this)) {
        CanClose = false;
        return;
    }
    // Nothing typed is lost without a question.
    CanClose = accepterPerteModifications(*this);
}

void TForm1::version1Click(TObject*) { AboutBox->ShowModal(); }

bool TForm1::aucunQuestionnaire() {
    if (!nomNB.empty()) return false;
    boiteInformation(
        "Il faut choisir un questionnaire dans le Menu Test ou alors prendre Nouveau Questionnaire dans le Menu "
        "Edition");
    return true;
}

// ---------------------------------------------------------------------------
// The editing lock

void TForm1::Code1Click(TObject*) {
    Label8->Show();
    Label9->Show();
    Edit1->Show();
    Label8->setCaption("Entrer le code :");
    Label9->setCaption("puis double Clicquer");
    Test1->setEnabled(false);
    Apropos1->setEnabled(false);
}

void TForm1::Edit1DblClick(TObject*) {
    const bool juste = reglages::verifierCodeAcces(Edit1->Text());
    const bool etaitDeverrouillee = editionDeverrouillee;
    // Guessing at the keyboard is slowed down: each wrong code in a row
    // waits longer before the prompt closes; a right code never waits.
    codesFaux_ = juste ? 0 : codesFaux_ + 1;
    reglages::attendreApresCodesFaux(codesFaux_);
    // A catalogue that could not be read whole is never written.
    editionDeverrouillee = juste && !catalogueIncomplet;
    Edit1->Clear();
    Label8->Hide();
    Label9->Hide();
    Edit1->Hide();
    // The Edition menu as the code says, Test and A propos back: all three as
    // the open windows allow (an add editor holds them).
    rendreMenus(*this);
    if (juste && catalogueIncomplet) boiteInformation(messageCatalogueIncomplet());
    // Locked now: the changes not saved are saved or dropped as the teacher
    // answers, before a pupil's choice in the Test menu replaces them.
    if (etaitDeverrouillee && !editionDeverrouillee) enregistrerAvantFermetureEdition(*this);
}

// ---------------------------------------------------------------------------
// Saving and loading

void TForm1::fprintf1Click(TObject*) {
    if (nomNB.empty()) {
        // Files that could not be read are never written over with the empty
        // list their load left.
        if (!nonLu_.empty()) boiteInformation(messageNonLu(nonLu_));
        return;
    }
    // The catalogue, the questionnaire's two files and the rebuilt "Tout"
    // go to disk as one operation: all of them, or none and the teacher is
    // told why (a file that cannot be written, another station's change).
    bool fait = false;
    const Avis avis = enregistrerQuestionnaire(&fait);
    if (fait) {
        Nouveauquestionnaire1->setEnabled(true);
        NouveauQuestionnairepartirdunancien1->setEnabled(true);
        Test1->setEnabled(true);
    }
    // What the list holds is on disk now; not for "Tout", which the save
    // rebuilt from the others.
    if (fait && questionnaireCourant != 1) listeModifiee = false;
    montrerAvis(avis);
}

void TForm1::fscanf1Click() {
    // Whatever the list held is replaced, its changes with it.
    listeModifiee = false;
    const Texte titre = titreDeLEntree(questionnaireCourant);
    // A load cut short, or one that could not read a file (the loader then
    // names the file: no permission, held by another program, not a regular
    // file, too large, and reads no question), leaves an empty list that
    // belongs to no questionnaire, so that no save writes it over the files
    // it came from.
    auto refuser = [this, &titre] {
        nomNB = Texte();
        nomQ = Texte();
        questionnaireCourant = 0;
        nonLu_ = titre.empty() ? Texte("?") : titre;
    };
    Avis avis;
    try {
        avis = chargerQuestionnaire(nomNB, nomQ);
    } catch (...) {
        refuser();
        throw;
    }
    if (!avis.empty() && nbQuestions == 0) {
        refuser();
    } else {
        nonLu_ = Texte();
    }
    montrerAvis(avis);
}

// ---------------------------------------------------------------------------
// The Test menu

void TForm1::Tout1Click(TObject* Sender) {
    // The list is never replaced under an add editor still writing into it,
    // nor, for a teacher, with changes not saved; a pupil's test never asks.
    if (attendreAjouts(*this)) return;
    if (editionDeverrouillee && !accepterPerteModifications(*this)) return;
    // Another station may have moved, deleted or added entries since the
    // menu was made: the catalogue is read again first.
    const int i = numeroChoisi(Sender);
    if (i == 0) return;
    if (i > 0) {
        composerNoms(i);
        questionnaireCourant = i;
    }
    // The list is about to be replaced.
    resultatsAbandonTest();
    terminerParcours();
    lancerTest();
}

EntreeTest* TForm1::creerEntree(const Texte& titre) {
    TEntreeTest* e = new TEntreeTest(this);
    // A title shows as typed: "&" is a character, not a mnemonic.
    e->setMnemoniques(false);
    e->setCaption(titre);
    e->OnClick = [this](TObject* s) { Tout1Click(s); };
    return e;
}

void TForm1::ajouterEntree(EntreeTest* e) { Test1->Add(dynamic_cast<TEntreeTest*>(e)); }

void TForm1::retirerEntree(int position) { Test1->Delete(position - 1); }

int TForm1::nombreEntrees() const { return Test1->Count(); }

EntreeTest* TForm1::entreeMenu(int position) const {
    if (position < 1 || position > Test1->Count()) return nullptr;
    return dynamic_cast<TEntreeTest*>(Test1->Items(position - 1));
}

// ---------------------------------------------------------------------------
// Catalogue maintenance

void TForm1::Nouveauquestionnaire1Click(TObject*) {
    // A plain new questionnaire never keeps the questions of an earlier copy.
    copieAncien = false;
    Label8->Show();
    Label9->Show();
    Edit2->Show();
    Label8->setCaption("Entrer le titre :");
    Label9->setCaption("puis double Clicquer");
    Apropos1->setEnabled(false);
}

void TForm1::NouveauQuestionnairepartirdunancien1Click(TObject* Sender) {
    if (nomNB.empty()) {
        boiteInformation("Il faut choisir un questionnaire dans le Menu Test");
        return;
    }
    Nouveauquestionnaire1Click(Sender);
    copieAncien = true;
}

void TForm1::Edit2DblClick(TObject* Sender) {
    // The list an add editor writes into is never emptied under it.
    if (attendreAjouts(*this)) return;
    const Texte titre = Edit2->Text();
    if (titre.size() > kLongueurTitreMax) {
        // The prompt stays open with the title, so that it can be shortened.
        boiteInformation(messageTitreTropLong());
        return;
    }
    // A plain new questionnaire empties the list: its changes are saved or
    // dropped first, as the teacher answers; "Annuler" leaves the prompt open
    // with its title.
    const bool videLaListe = !titre.empty() && nbQuestionnaires < kMaxQuestionnaires && !copieAncien;
    if (videLaListe && !accepterPerteModifications(*this)) return;
    Label8->Hide();
    Label9->Hide();
    Edit2->Hide();
    if (titre.empty()) {
        Test1->setEnabled(true);
        return;
    }
    if (nbQuestionnaires >= kMaxQuestionnaires) {
        // Refused: the menus are as they were before the prompt opened.
        boiteInformation(messageCataloguePlein());
        Test1->setEnabled(true);
        Apropos1->setEnabled(true);
        return;
    }
    Nouveauquestionnaire1->setEnabled(false);
    NouveauQuestionnairepartirdunancien1->setEnabled(false);
    Test1->setEnabled(false);
    EntreeTest* e = creerEntree(titre);
    ++nbQuestionnaires;
    const int n = nbQuestionnaires;
    composerNoms(n);
    questionnaireCourant = n;
    nonLu_ = Texte();
    itemsTest[static_cast<std::size_t>(n - 1)] = e;
    ajouterEntree(e);
    terminerParcours(copieAncien);
    if (!copieAncien) viderListe();
    // The copied questions are the new questionnaire's, and no save has
    // written them under its name yet.
    listeModifiee = copieAncien;
    copieAncien = false;
    AjouteruneQuestion1Click(Sender);
}

void TForm1::Supprimerunquestionnaire1Click(TObject*) {
    if (nomNB.empty()) {
        boiteInformation("Il faut choisir un questionnaire dans le Menu Test");
        return;
    }
    const int k = questionnaireCourant;
    if (k <= 1) return;
    // Asked first, "Non" by default: the program cannot undo a deletion.
    if (boiteQuestion("Supprimer un questionnaire",
                      "Supprimer le questionnaire « "_t + itemsTest[static_cast<std::size_t>(k - 1)]->titre() +
                          " » et toutes ses questions ?"_t,
                      {"Oui", "Non"}, 1, 1) != 0)
        return;
    terminerParcours();
    // Steps 3 to 8 as one operation on disk: the entry leaves the menu and
    // the catalogue, its files go into "supprimes/", the later ones move
    // down, "Tout" is rebuilt; or nothing changes and the teacher is told.
    bool fait = false;
    const Avis avis = supprimerQuestionnaire(k, &fait);
    if (fait) {
        Nouveauquestionnaire1->setEnabled(true);
        NouveauQuestionnairepartirdunancien1->setEnabled(true);
        Test1->setEnabled(true);
        nomNB = Texte();
        nomQ = Texte();
        questionnaireCourant = 0;
        listeModifiee = false;
    }
    montrerAvis(avis);
}

void TForm1::DcalerItemverslehaut1Click(TObject*) {
    const int k = questionnaireCourant;
    if (k < 3) return;
    montrerAvis(echangerQuestionnaires(k, k - 1));
}

void TForm1::DcalerItemverslebas1Click(TObject*) {
    const int k = questionnaireCourant;
    if (k < 2 || k > nbQuestionnaires - 1) return;
    montrerAvis(echangerQuestionnaires(k, k + 1));
}

// ---------------------------------------------------------------------------
// A pupil's test

void TForm1::cacherQuestion() {
    for (TMemo* m : {Memo1, Memo2, Memo3, Memo4, Memo5, Memo6}) m->Hide();
    for (int i = 1; i <= 5; ++i) {
        caseReponse(i)->Hide();
        caseReponse(i)->setChecked(false);
    }
}

void TForm1::lancerTest() {
    deroulement::cacherFin(*this);
    numeroTest = 1;
    nbJustes = 0;
    nbErreurs = 0;
    // Whatever state a dropped test left its question in, the first question
    // of this one is scored like every other.
    nbEssais = 0;
    premierEssai = true;
    Label4->setCaption(enDecimal(nbJustes));
    Label5->setCaption(enDecimal(numeroTest));
    Label6->setCaption(enDecimal(nbErreurs));
    Label7->Hide();
    annonces::debutTest(*this);
    fscanf1Click();
    if (editionDeverrouillee) return;
    // The questionnaire's teaching settings, read as the folder holds them
    // now (nothing when it has none: the plain test).
    {
        std::vector<std::string> illisibles;
        deroulement::fixerReglages(questionnaireCourant >= 1 ? lireReglagesDe(questionnaireCourant, illisibles)
                                                             : ReglagesQuestionnaire{});
    }
    resultatsDebutTest();
    melangerQuestions();
    Apropos1->setEnabled(false);
    Button1->Hide();
    Button2->Show();
    Button3->Show();
    cacherQuestion();
    if (nbQuestions == 0) {
        Button1->Hide();
        Button3->Hide();
        return;
    }
    afficherQuestion(&premiereQuestion);
}

// The plain shuffle, or the order the questionnaire's settings ask (a draw).
void TForm1::melangerQuestions() { deroulement::ordonnerPourLeTest(); }

void TForm1::afficherQuestion(Questions* q) {
    // (The fields are shown from values made for the display: a question
    // only looked at keeps nothing more in memory.)
    Memo1->setText(q->question.valeur());
    Memo1->Show();
    courante = q;
    if (q->nbReponses <= 1) {
        annonces::questionMontree(*this);
        return;
    }
    aideCourante = q->aide.valeur();
    // During a test the answers may show in a new order; the reviews show
    // them as written, as cocherJustes ticks them.
    if (Button2->Visible()) deroulement::montrerReponses(*this, *q);
    else montrerReponses(*this, *q);
    annonces::questionMontree(*this);
    clavier::questionMontree(*this);
    // The picture comes last: one that cannot be loaded is reported, and the
    // question can still be answered.
    Image1->LoadFromFile(q->image.valeur());
}

void TForm1::Button2Click(TObject*) {
    // The boxes ticked on screen, read in the written order of the answers.
    const std::int32_t code = deroulement::codeCoche(*this);
    resultatsValidation(code == courante->codeJuste);
    deroulement::validation(*courante, code == courante->codeJuste, nbEssais);
    // The click that confirms "JUSTE" moves on: the verdict was said already.
    const annonces::SansRedire sansRedire(*this, code == courante->codeJuste && !premierEssai);
    if (code == courante->codeJuste) {
        if (premierEssai && nbEssais == 0) ++nbJustes;
        Label7->setCaption("JUSTE");
        Label7->setColor(clLime);
    } else {
        ++nbErreurs;
        Label7->setCaption("FAUX");
        Label7->setColor(clRed);
        premierEssai = true;
        // Shown after the wrong tries the settings allow: the question stands
        // as after a right answer, and the next "suite" moves on.
        if (deroulement::apresFaux(*this, *courante)) premierEssai = false;
    }
    Label4->setCaption(enDecimal(nbJustes));
    Label5->setCaption(enDecimal(numeroTest));
    Label6->setCaption(enDecimal(nbErreurs));
    Label7->Show();
    ++nbEssais;
    if (Label7->Caption() == "FAUX") return;
    if (premierEssai) {
        premierEssai = false;
        return;
    }

    // Moving on to the next question.
    ++numeroTest;
    nbEssais = 0;
    premierEssai = true;
    Label7->Hide();
    Memo1->Hide();
    Button2->Show();
    Button3->Show();
    for (int i = 1; i <= 5; ++i) {
        memoReponse(i)->Hide();
        caseReponse(i)->Hide();
    }
    imageCourante = "V.bmp";
    Image1->LoadFromFile(imageCourante);
    Questions* suivante = courante->suivante;
    if (!suivante || !suivante->reponses || deroulement::auDelaDuTirage(numeroTest)) {
        Label7->Hide();
        Button2->Hide();
        Button4->Hide();
        Button3->Hide();
        Apropos1->setEnabled(true);
        resultatsFinTest();
        deroulement::finDuTest(*this);
        annonces::finTest(*this);
        return;
    }
    // The boxes are unticked before the question shows, so that a picture
    // that cannot be loaded never leaves the last question's ticks on it.
    for (int i = 1; i <= 5; ++i) caseReponse(i)->setChecked(false);
    afficherQuestion(suivante);
}

void TForm1::Button3Click(TObject*) {
    TForm3* aide = new TForm3(this);
    aide->Show();
}

// ---------------------------------------------------------------------------
// A teacher's editing

void TForm1::terminerParcours(bool garderSaisie) {
    deroulement::cacherFin(*this);
    if (Form2 && Form2->enModification()) {
        if (garderSaisie) Form2->recopierQuestion(couranteEdition);
        Form2->abandonnerModification();
    }
    if (Button4->Visible() || Button5->Visible()) {
        Button4->Hide();
        Button5->Hide();
        Label10->Hide();
        Label11->Hide();
    }
    precedente = nullptr;
}

void TForm1::AjouteruneQuestion1Click(TObject*) {
    if (aucunQuestionnaire()) return;
    Edition1->setEnabled(false);
    Test1->setEnabled(false);
    Apropos1->setEnabled(false);
    TForm2* editeur = new TForm2(this);
    editeur->Show();
    editeur->Label8->setCaption(enDecimal(static_cast<long long>(nbQuestions) + 1));
    editeur->Button1->Hide();
}

void TForm1::Editeur1Click(TObject*) {
    if (aucunQuestionnaire()) return;
    // A second modification takes over from the first, which writes its
    // question on screen back; a deletion review would otherwise go on
    // releasing records the editor still shows.
    terminerParcours(true);
    Form2 = new TForm2(this);
    Form2->setModification(true);
    Form2->Show();
    numeroQuestion = 1;
    Form2->afficherNumero(Form2->Label8);
    Form2->BitBtn1->Hide();
    Form2->BitBtn2->Hide();
    for (int i = 1; i <= 5; ++i) {
        Form2->memoReponse(i)->Hide();
        Form2->caseReponse(i)->Hide();
        Form2->caseReponse(i)->setChecked(false);
    }
    couranteEdition = &premiereQuestion;
    courante = &premiereQuestion;
    Form2->afficherEdition(&premiereQuestion);
}

void TForm1::cocherJustes(const Questions& q) {
    for (int i = 1; i <= 5; ++i) caseReponse(i)->setChecked(reponseJuste(q.codeJuste, i));
}

void TForm1::EditerlesQuestions1Click(TObject*) {
    if (aucunQuestionnaire()) return;
    deroulement::cacherFin(*this);
    Button4->Hide();
    Button1->Show();
    Button2->Hide();
    // A plain review shows no question number: a number left by an earlier
    // deletion review would no longer match the question shown.
    Button5->Hide();
    Label10->Hide();
    Label11->Hide();
    cacherQuestion();
    if (nbQuestions == 0) {
        Button1->Hide();
        return;
    }
    // Ticked first: a picture that cannot be loaded ends the display, and the
    // right answers still show.
    if (premiereQuestion.nbReponses >= 2) cocherJustes(premiereQuestion);
    afficherQuestion(&premiereQuestion);
}

void TForm1::Supprimerunequestion1Click(TObject* Sender) {
    if (aucunQuestionnaire()) return;
    // A deletion could release the record the modification editor shows: it
    // ends, its question on screen written back first.
    terminerParcours(true);
    precedente = nullptr;
    // The buttons and the number come whatever the first picture does.
    Finalement boutons([this] {
        Button4->Show();
        Button5->Show();
        Label10->Show();
        Label11->Show();
        numeroQuestion = 1;
        afficherNumero(Label10);
    });
    EditerlesQuestions1Click(Sender);
}

void TForm1::Button1Click(TObject*) {
    cacherQuestion();
    Questions* suivante = courante->suivante;
    if (!suivante || !suivante->reponses) {
        Image1->LoadFromFile("V.bmp");
        Button1->Hide();
        Button4->Hide();
        Button5->Hide();
        Label10->Hide();
        Label11->Hide();
        return;
    }
    precedente = courante;
    ++numeroQuestion;
    afficherNumero(Label10);
    if (suivante->nbReponses >= 2) cocherJustes(*suivante);
    afficherQuestion(suivante);
}

void TForm1::Button4Click(TObject* Sender) {
    if (!precedente || nbQuestions < 2) return;
    // Only the question the deletion review shows is ever released: never the
    // head, never the blank trailing record, never a record out of the list.
    if (precedente->suivante != courante || courante == &premiereQuestion || courante == derniere ||
        !courante->reponses)
        return;
    retirerQuestion(precedente);  // nbQuestions goes down by one
    courante = precedente;
    --numeroQuestion;
    afficherNumero(Label10);
    Button1Click(Sender);
}

void TForm1::Button5Click(TObject*) {
    Button3->Hide();
    Button4->Hide();
    Button5->Hide();
}

void TForm1::afficherNumero(TLabel* label) {
    label->setCaption(enDecimal(numeroQuestion) + "/" + enDecimal(nbQuestions));
}

}  // namespace fenetres
