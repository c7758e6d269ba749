#include "fenetres/DOVfeuille03.h"
#include "fenetres/construction.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "fenetres/DOV03.h"
#include "fenetres/editeurs.h"
#include "fenetres/lecteur_ecran.h"
#include "questionnaire/etat.h"

namespace fenetres {

using namespace dov;
using namespace construction;

TForm2* Form2 = nullptr;

namespace {

// The pictures teachers keep for the questionnaires: "c:\DOV" on the school's
// Windows machines; elsewhere the working directory.
Texte dossierImages() {
    std::error_code ec;
    if (std::filesystem::is_directory("c:\\DOV", ec)) return "c:\\DOV";
    const std::u8string dossier = std::filesystem::current_path(ec).u8string();
    return Texte::depuisUtf8(std::string_view(reinterpret_cast<const char*>(dossier.data()), dossier.size()));
}

// The symbols of the trades, for the question, answer and help boxes: what
// Ohm's law, tolerances, phases and angles need, and a keyboard lacks.
const std::vector<Symbole>& symbolesDesMetiers() {
    static const std::vector<Symbole> s = [] {
        const char* const table[][2] = {
            {"Ω", "ohm"},          {"µ", "micro"},        {"°", "degré"},
            {"±", "plus ou moins"}, {"×", "multiplié par"}, {"÷", "divisé par"},
            {"√", "racine carrée"}, {"π", "pi"},           {"Δ", "delta"},
            {"≤", "inférieur ou égal à"}, {"≥", "supérieur ou égal à"}, {"≠", "différent de"},
            {"≈", "à peu près égal à"}, {"→", "flèche"},   {"∞", "infini"},
            {"²", "au carré"},      {"³", "au cube"},      {"λ", "lambda"},
            {"φ", "phi"},           {"α", "alpha"},        {"β", "bêta"},
            {"θ", "thêta"},         {"ρ", "rhô"},          {"ε", "epsilon"},
        };
        std::vector<Symbole> v;
        for (const auto& [c, nom] : table) v.push_back(Symbole{Texte::depuisUtf8(c), Texte::depuisUtf8(nom)});
        return v;
    }();
    return s;
}

// The bare file name of a chosen path: what follows its last "/" or "\".
Texte nomSansDossier(const Texte& chemin) {
    const std::string& s = chemin.octets();
    const std::size_t p = s.find_last_of("/\\");
    return p == std::string::npos ? chemin : Texte(s.substr(p + 1));
}

}  // namespace

TForm2::TForm2(TForm* owner) : TForm(owner) {
    // A new window carries on the picture name last chosen or shown, as the
    // add command always did.
    nomImage_ = imageCourante;
    setName("Form2");
    setCaption("Form2");
    setWindowState(TWindowState::wsMaximized);
    setFontForme(police(clBlack, 11));
    setIcone("programme");

    Label4 = etiquette(this, "Label4", 24, 0, 154, 20, "Entrer la question :");
    Label4->setFont(police(clBlack, 16, true));
    Memo1 = placer<TMemo>(this, "Memo1", 24, 16, 329, 121);
    Memo1->setFont(police(clRed, 19, true));
    Image1 = placer<TImage>(this, "Image1", 25, 143, 350, 200);
    Image1->setAutoSize(true);
    Image1->dessinerUni(350, 200, clSilver);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Label9 = etiquette(this, "Label9", 400, 8, 109, 24, "question N°"_t);
    Label9->setFont(police(clRed, 19, true));
    Label8 = etiquette(this, "Label8", 520, 8, 65, 24, "1");
    Label8->setFont(police(clRed, 19, true));

    placerReponses(*this);
    Memo7 = placer<TMemo>(this, "Memo7", 360, 368, 265, 58);
    Memo7->setFont(police(clGreen, 16, true));
    for (TMemo* m : {Memo1, Memo7}) m->setWordWrap(true);
    // Every box of the editor offers the symbols of the trades.
    for (TMemo* m : {Memo1, Memo2, Memo3, Memo4, Memo5, Memo6, Memo7}) m->setSymboles(symbolesDesMetiers());

    BitBtn1 = placer<TBitBtn>(this, "BitBtn1", 272, 392, 75, 25);
    BitBtn1->setCaption("OK");
    BitBtn1->setDefault(true);
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    BitBtn2 = placer<TBitBtn>(this, "BitBtn2", 184, 400, 75, 25);
    BitBtn2->setCaption("suivante");
    BitBtn2->setDefault(true);
    BitBtn2->OnClick = [this](TObject* s) { BitBtn2Click(s); };
    Button1 = placer<TButton>(this, "Button1", 272, 352, 75, 25);
    Button1->setCaption("SuivantEd");
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };

    const TFont violet = police(clPurple, 13);
    Label1 = etiquette(this, "Label1", 40, 343, 166, 16, "Nombre de réponses justes"_t);
    Label1->setFont(violet);
    Label2 = etiquette(this, "Label2", 56, 372, 131, 16, "Nombre de Questions");
    Label2->setFont(violet);
    Label3 = etiquette(this, "Label3", 56, 404, 105, 16, "Nombre d'erreurs");
    Label3->setFont(violet);
    Label5 = etiquette(this, "Label5", 214, 344, 6, 13, "0");
    Label6 = etiquette(this, "Label6", 214, 376, 6, 13, "0");
    Label7 = etiquette(this, "Label7", 214, 406, 6, 13, "0");

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->setName("OpenDialog1");
    OpenDialog1->Filter = "fichier image bitmap|*.bmp";
    OpenDialog1->InitialDir = dossierImages();

    setOrdreTabulation({Memo2, Memo3, Memo4, Memo5, Memo6, Memo1, BitBtn1, Memo7, CheckBox1, CheckBox2, CheckBox3,
                        CheckBox4, CheckBox5, Button1, BitBtn2});
    OnClose = [this](TObject* s) { FormClose(s); };
    lecteurEcran::nommer(*this);
}

TMemo* TForm2::memoReponse(int i) const {
    TMemo* const m[] = {Memo2, Memo3, Memo4, Memo5, Memo6};
    return m[i - 1];
}

TCheckBox* TForm2::caseReponse(int i) const {
    TCheckBox* const c[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5};
    return c[i - 1];
}

int TForm2::nombreReponses() const {
    for (int i = 5; i >= 1; --i)
        if (!memoReponse(i)->Text().empty()) return i;
    return 0;
}

std::int32_t TForm2::codeCoche() const {
    bool coches[5];
    for (int i = 1; i <= 5; ++i) coches[i - 1] = caseReponse(i)->Checked();
    return codeDesCases(coches);
}

// ---------------------------------------------------------------------------
// Adding

void TForm2::BitBtn1Click(TObject*) {
    Questions nouvelle;
    nouvelle.codeJuste = codeCoche();
    nouvelle.question = Memo1->Text();
    nouvelle.image = nomImage_;
    ajouterQuestion(derniere, nouvelle);
    Close();
}

void TForm2::BitBtn2Click(TObject* Sender) {
    BitBtn1Click(Sender);
    // The next window carries on with this one's picture name.
    imageCourante = nomImage_;
    Form1->AjouteruneQuestion1Click(Sender);
}

void TForm2::ajouterQuestion(Questions* cible, const Questions& nouvelle) {
    const int n = nombreReponses();
    if (n < 2) return;
    cible->nbReponses = n;
    const Texte aide = Memo7->Text();
    cible->aide = aide.empty() ? Texte(" ") : aide;
    cible->image = nouvelle.image;
    cible->codeJuste = nouvelle.codeJuste;
    cible->question = nouvelle.question;
    ++nbQuestions;
    std::vector<Texte> textes;
    for (int i = 1; i <= n; ++i) textes.push_back(memoReponse(i)->Text());
    cible->reponses = creerChaine(textes);
    creerDerniere();
    listeModifiee = true;
}

void TForm2::Image1Click(TObject*) {
    if (!OpenDialog1->Execute()) return;
    Image1->LoadFromFile(OpenDialog1->FileName);
    // Questions name their picture without a folder: it is looked up in the
    // working directory wherever the questionnaire is used.
    nomImage_ = nomSansDossier(OpenDialog1->FileName);
    imageChoisie_ = true;
    imageCourante = nomImage_;
}

void TForm2::FormClose(TObject*) {
    // The menus come back once no add editor remains open, and the Edition
    // menu only to a teacher who holds the code: a wrong code given while
    // this editor was open locked it for good.
    rendreMenus(*Form1, this);
}

// ---------------------------------------------------------------------------
// Modifying

void TForm2::afficherNumero(TLabel* label) {
    label->setCaption(enDecimal(numeroQuestion) + "/" + enDecimal(nbQuestions));
}

void TForm2::afficherEdition(Questions* q) {
    Memo1->setText(q->question.valeur());
    Memo7->setText(q->aide.valeur());
    Memo1->Show();
    Memo7->Show();
    // The picture name and the key are taken from the question even when it
    // shows no answers, so that writing it back keeps them; the picture is
    // loaded last, so that a picture that cannot load loses nothing either.
    nomImage_ = q->image.valeur();
    imageCourante = nomImage_;
    for (int i = 1; i <= 5; ++i) caseReponse(i)->setChecked(reponseJuste(q->codeJuste, i));
    if (q->nbReponses < 2) return;
    aideCourante = q->aide.valeur();
    montrerReponses(*this, *q);
    Image1->LoadFromFile(nomImage_);
}

void TForm2::recopierQuestion(Questions* q) {
    // Nothing past the end of the list, nor once the walk has reached it.
    if (!q || !q->reponses || finAtteinte_) return;
    // A write-back that changes the question is a change to save.
    if (recopier(*q, true)) listeModifiee = true;
}

bool TForm2::recopier(Questions& q, bool ecrire) const {
    bool change = false;
    auto poser = [&](auto& champ, const auto& valeur) {
        if (champ == valeur) return;
        change = true;
        if (ecrire) champ = valeur;
    };
    poser(q.codeJuste, codeCoche());
    poser(q.question, Memo1->Text());
    poser(q.image, nomImage_);
    const std::int32_t n = nombreReponses();
    poser(q.nbReponses, n);
    poser(q.aide, Memo7->Text());
    if (n < 2) return change;
    for (int i = 1; i <= n; ++i) {
        Reponses* r = reponse(q, i);
        if (!r) break;
        poser(r->texte, memoReponse(i)->Text());
    }
    return change;
}

bool TForm2::saisieEnAttente() const {
    return enModification() && !finAtteinte_ && couranteEdition && couranteEdition->reponses &&
           recopier(*couranteEdition, false);
}

bool TForm2::saisieVide() const {
    for (TMemo* m : {Memo1, Memo2, Memo3, Memo4, Memo5, Memo6, Memo7})
        if (!m->Text().empty()) return false;
    return codeCoche() == 0 && !imageChoisie_;
}

void TForm2::Button1Click(TObject*) {
    ++numeroQuestion;
    afficherNumero(Label8);
    recopierQuestion(couranteEdition);
    for (TMemo* m : {Memo7, Memo6, Memo5, Memo4, Memo3, Memo2, Memo1}) m->Clear();
    for (TMemo* m : {Memo1, Memo2, Memo3, Memo4, Memo5, Memo6, Memo7}) m->Hide();
    for (int i = 1; i <= 5; ++i) {
        caseReponse(i)->Hide();
        caseReponse(i)->setChecked(false);
    }
    // The walk follows the record just written back, so that the question
    // shown next is always the one the next write-back goes into, whatever
    // another command did with the shared cursor meanwhile.
    Questions* suivante = nullptr;
    if (!finAtteinte_ && couranteEdition) {
        suivante = couranteEdition->suivante;
        couranteEdition = suivante;
    }
    if (!suivante || !suivante->reponses) {
        // The end, for good: even if the picture below cannot load and the
        // window stays, nothing is written back any more.
        finAtteinte_ = true;
        Image1->LoadFromFile("V.bmp");
        Button1->Hide();
        Close();
        return;
    }
    courante = suivante;
    afficherEdition(suivante);
}

void TForm2::abandonnerModification() {
    finAtteinte_ = true;
    if (Showing()) Close();
}

}  // namespace fenetres
