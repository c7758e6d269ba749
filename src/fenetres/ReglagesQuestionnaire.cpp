/*
 * Lets a teacher edit the settings of the current questionnaire in a modal window. The menu
 * command reads the stored settings, hands them with the question list to montrer, and after OK
 * takes the result from reglages and writes it only if it differs. List positions carry meaning
 * throughout: a combo box index is the setting's own number, and row i of the ticked list is
 * questions_[i], whose fingerprint is what gets stored.
 */
#include "fenetres/ReglagesQuestionnaire.h"

#include "fenetres/construction.h"

namespace fenetres {

using namespace dov;
using namespace construction;

TFormReglages::TFormReglages(TForm* owner) : TForm(owner) {
    setName("FormReglages");
    setCaption("Réglages du questionnaire"_t);
    setPosition(TPosition::poScreenCenter);
    setBorderStyle(TBorderStyle::bsDialog);
    setClientSize(520, 440);
    setIcone("programme");

    CheckBox1 = placer<TCheckBox>(this, "CheckBox1", 16, 14, 480, 20);
    CheckBox1->setCaption("Mélanger l'ordre des réponses"_t);
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
    Label1 = etiquette(this, "Label1", 16, 48, 200, 16, "Questions par test :");
    ComboBox1 = placer<TComboBox>(this, "ComboBox1", 250, 44, 250, 22);
    Label2 = etiquette(this, "Label2", 16, 80, 230, 16, "Montrer la bonne réponse après :"_t);
    ComboBox2 = placer<TComboBox>(this, "ComboBox2", 250, 76, 250, 22);
    // "jamais" sits at index 0 and "n essais faux" at index n, so the index is the setting itself
    // and needs no conversion.
    std::vector<Texte> essais{"jamais"};
    for (int n = 1; n <= 9; ++n) essais.push_back(enDecimal(n) + (n == 1 ? " essai faux" : " essais faux"));
    ComboBox2->setItems(essais);
    CheckBox2 = placer<TCheckBox>(this, "CheckBox2", 16, 110, 480, 20);
    CheckBox2->setCaption("Proposer de revoir les questions manquées"_t);
    Label3 = etiquette(this, "Label3", 16, 144, 490, 16,
                       "Questions dont les réponses gardent leur ordre écrit (« Toutes les réponses ci-dessus ») :"_t);
    Liste1 = placer<TListeCochee>(this, "Liste1", 16, 164, 488, 226);
    Button1 = placer<TButton>(this, "Button1", 316, 402, 90, 25);
    Button1->setCaption("OK");
    Button1->setDefault(true);
    // A button with a ModalResult closes the modal window and becomes ShowModal's answer, so
    // neither button needs a click handler.
    Button1->ModalResult = mrOk;
    Button2 = placer<TButton>(this, "Button2", 414, 402, 90, 25);
    Button2->setCaption("Annuler");
    Button2->setCancel(true);
    Button2->ModalResult = mrCancel;

    ComboBox1->setNomAccessible("Questions par test");
    ComboBox2->setNomAccessible("Montrer la bonne réponse après"_t);
    Liste1->setNomAccessible("Questions dont les réponses gardent leur ordre écrit"_t);
    setOrdreTabulation({CheckBox1, ComboBox1, ComboBox2, CheckBox2, Liste1, Button1, Button2});
}

void TFormReglages::montrer(const Texte& titre, const ReglagesQuestionnaire& r, const std::vector<Question>& questions) {
    setCaption("Réglages du questionnaire « "_t + titre + " »"_t);
    // Kept because reglages later needs the fingerprint behind each row, and the list shows only
    // texts.
    questions_ = questions;
    nbQuestions_ = static_cast<int>(questions.size());
    CheckBox1->setChecked(r.melangerReponses);
    // "toutes", then every smaller number: a draw of all the questions is no
    // draw.
    std::vector<Texte> nombres{"toutes (" + enDecimal(nbQuestions_) + ")"};
    // For 5 questions the list is "toutes (5)", 1, 2, 3, 4, so index 3 means a draw of 3.
    for (int n = 1; n < nbQuestions_; ++n) nombres.push_back(enDecimal(n));
    ComboBox1->setItems(nombres);
    // A stored draw that is not smaller than the questionnaire shows as "toutes": 10 for a list of
    // 8 questions selects index 0, and reglages then returns 0.
    ComboBox1->setItemIndex(r.questionsParTest > 0 && r.questionsParTest < nbQuestions_ ? r.questionsParTest : 0);
    ComboBox2->setItemIndex(r.montrerApres >= 1 && r.montrerApres <= 9 ? r.montrerApres : 0);
    CheckBox2->setChecked(r.revoirManquees);
    std::vector<Texte> lignes;
    for (int i = 0; i < nbQuestions_; ++i) {
        lignes.push_back(enDecimal(i + 1) + ". " + questions[static_cast<std::size_t>(i)].debut);
    }
    Liste1->setItems(lignes);
    // Ticks go by fingerprint, not by position, so they follow a question that has moved. Two
    // questions with the same fingerprint are ticked together.
    for (int i = 0; i < nbQuestions_; ++i)
        Liste1->setChecked(i, r.ordreFixe.count(questions[static_cast<std::size_t>(i)].empreinte) != 0);
    // Called directly, so that the list is enabled or greyed correctly whether or not setting the
    // tick raised a click.
    afficherOrdreFixe();
}

ReglagesQuestionnaire TFormReglages::reglages() const {
    ReglagesQuestionnaire r;
    r.melangerReponses = CheckBox1->Checked();
    // No selection, index -1, counts as 0, which stands for all the questions; the next line
    // treats "jamais" the same way.
    r.questionsParTest = ComboBox1->ItemIndex() > 0 ? ComboBox1->ItemIndex() : 0;
    r.montrerApres = ComboBox2->ItemIndex() > 0 ? ComboBox2->ItemIndex() : 0;
    r.revoirManquees = CheckBox2->Checked();
    // The fixed order means something only while answers are shuffled; it is
    // kept meanwhile, so that unticking the shuffle loses nothing.
    // Flags of questions this list does not show are left out: their
    // question is no longer in the questionnaire as it stands.
    for (int i = 0; i < Liste1->Count() && i < nbQuestions_; ++i)
        if (Liste1->Checked(i)) r.ordreFixe.insert(questions_[static_cast<std::size_t>(i)].empreinte);
    return r;
}

void TFormReglages::CheckBox1Click(TObject*) { afficherOrdreFixe(); }

// The list follows the shuffle box, and its ticks are left untouched.
void TFormReglages::afficherOrdreFixe() {
    Label3->setEnabled(CheckBox1->Checked());
    Liste1->setEnabled(CheckBox1->Checked());
}

}  // namespace fenetres

#include "fenetres/DOV03.h"
#include "questionnaire/etat.h"

namespace fenetres {

using namespace dov;

namespace {

// The start of a question's text for the list: its first line, at most 60
// characters.
Texte debutDe(const Texte& question) {
    // Lines are joined rather than dropped: "a\r\nb" becomes "a b", because the \n finds the space
    // that the \r just added. Breaks at the very start add nothing.
    std::string s;
    for (unsigned char c : question.enUtf8()) {
        if (c == '\r' || c == '\n') {
            if (!s.empty() && s.back() != ' ') s += ' ';
            continue;
        }
        s += static_cast<char>(c);
    }
    // Cut on a character, not inside one's UTF-8 bytes.
    std::size_t n = 0, fin = 0;
    // Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx. The 58th
    // character sets the cut at its first byte, so 57 characters stay whole and a text of 58 keeps
    // 57 plus the ellipsis.
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == 57) {
            fin = i;
            break;
        }
    if (fin > 0 && n > 57) s = s.substr(0, fin) + "…";
    return Texte::depuisUtf8(s);
}

}  // namespace

void ajouterMenuReglages(TForm1& f) {
    TMenuItem* e = new TMenuItem(&f);
    e->setName("Reglagesduquestionnaire1");
    e->setCaption("Réglages du questionnaire…"_t);
    e->OnClick = [&f](TObject*) { ReglagesQuestionnaire1Click(f); };
    f.Edition1->Add(e);
}

void ReglagesQuestionnaire1Click(TForm1& f) {
    if (!editionDeverrouillee || f.aucunQuestionnaire()) return;
    // Copied once, so that the settings read, shown and written all belong to the same entry.
    const int k = questionnaireCourant;
    std::vector<std::string> illisibles;
    const ReglagesQuestionnaire avant = lireReglagesDe(k, illisibles);
    std::vector<TFormReglages::Question> questions;
    const Questions* q = &premiereQuestion;
    // The walk stops before the node derniere, which gets no row. Rows follow list order, as
    // montrer expects.
    for (std::int32_t i = 0; i < nbQuestions && q && q != derniere; ++i, q = q->suivante)
        questions.push_back({debutDe(q->question), empreinteQuestion(*q)});
    // The window is created once, owned by the main form, and found again by the name its
    // constructor sets; montrer then replaces its contents.
    auto* fenetre = dynamic_cast<TFormReglages*>(f.FindComponent("FormReglages"));
    if (!fenetre) fenetre = new TFormReglages(&f);
    // k counts from 1 while itemsTest counts from 0.
    const EntreeTest* entree = k >= 1 ? itemsTest[static_cast<std::size_t>(k - 1)] : nullptr;
    fenetre->montrer(entree ? entree->titre() : Texte(), avant, questions);
    for (const std::string& l : illisibles) boiteInformation(Texte::depuisUtf8(l));
    if (TFormReglages::pendantLaFenetre) TFormReglages::pendantLaFenetre(*fenetre);
    if (fenetre->ShowModal() != mrOk) return;
    const ReglagesQuestionnaire apres = fenetre->reglages();
    // OK without a change writes nothing. A stored draw that was too large has been read back as
    // 0, so it does count as a change.
    if (apres == avant) return;
    for (const Texte& m : ecrireReglagesDe(k, apres)) boiteInformation(m);
}

}  // namespace fenetres
