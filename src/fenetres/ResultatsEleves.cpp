/*
 * Shows the test results kept in the working folder, with filters, two summaries, export and
 * erasure. actualiser reads the folder into dossier_ and rebuilds the filters; afficher then works
 * from memory alone, filling affiches_ with indexes into dossier_.resultats and the tables from
 * those. Export and erasure both go through affiches_, so these indexes are good only for the
 * reading they came from, and actualiser must run again after an erasure. The constructor loads
 * nothing: the window stays empty until actualiser is called.
 */
#include "fenetres/ResultatsEleves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fenetres/construction.h"
#include "resultats/csv.h"
#include "resultats/synthese.h"
#include "vcl/dialogues.h"

namespace fenetres {

using namespace dov;
using namespace dov::resultats;
using namespace construction;

namespace {

Texte t(const std::string& utf8) { return Texte::depuisUtf8(utf8); }

Texte nombre(std::int64_t n) { return enDecimal(static_cast<long long>(n)); }

// 4 or 7,5: the French form.
Texte decimal(double v) {
    // A whole number prints without a decimal, 4.0 as "4"; anything else is rounded to one, 7.5 as
    // "7,5".
    if (v == std::floor(v)) return nombre(static_cast<std::int64_t>(v));
    char s[32];
    std::snprintf(s, sizeof s, "%.1f", v);
    std::string r = s;
    for (char& c : r)
        if (c == '.') c = ',';
    return Texte(r);
}

Texte pourcent(std::size_t n, std::size_t sur) {
    // With nobody to divide by, the cell stays empty rather than showing a meaningless share.
    // Otherwise the result is rounded to the nearest whole: 2 of 3 gives "67 %".
    if (sur == 0) return Texte();
    return nombre(static_cast<std::int64_t>(std::llround(100.0 * static_cast<double>(n) / static_cast<double>(sur)))) +
           " %";
}

// The owner of the line's file, as the last cell: marked when the line says
// another account.
Texte proprietaireDe(const Resultat& r, const FichierLu* f) {
    // "?" covers both a line whose file is not known and a file whose owner could not be told.
    if (!f || f->proprietaire.empty()) return Texte("?");
    const Texte nom = t(enUtf8Valide(f->proprietaire));
    return compteDifferent(r, *f) ? nom + " (autre compte que la ligne)"_t : nom;
}

// Builds the cells in the order of the column titles set by the constructor. A column added to one
// side must be added to the other, or the cells shift under the wrong titles.
std::vector<Texte> ligneDe(const Resultat& r, const FichierLu* f) {
    std::string date = r.dateHeure;
    // Changes only the character after the first ten, between day and time. A shorter text has
    // none and is left alone.
    if (date.size() > 10) date[10] = ' ';
    std::string numeros, textes;
    for (std::size_t i = 0; i < r.manquees.size(); ++i) {
        // Numbers are parted by a space, "2 5 7"; the texts below use " | " because they contain
        // spaces themselves.
        if (i) numeros += ' ';
        numeros += std::to_string(r.manquees[i]);
    }
    for (std::size_t i = 0; i < r.textesManques.size(); ++i) {
        if (i) textes += " | ";
        textes += r.textesManques[i];
    }
    // The settings' columns as the file has them, a line break as " | ".
    const std::vector<std::string> champs = versChamps(r);
    std::vector<Texte> ligne = {t(date),          t(r.compte),        t(r.poste),
                                t(r.eleve),       t(r.questionnaire), nombre(r.nbQuestions),
                                nombre(r.justes), nombre(r.erreurs),  t(std::string(r.termine ? kTermine : kAbandonne)),
                                nombre(r.duree),  t(numeros),         t(textes)};
    // The twelve cells above are written by hand, and this loop carries on from kColonnesDeBase,
    // so that constant has to match their number.
    for (std::size_t c = kColonnesDeBase; c < kNombreColonnes; ++c) {
        // A field the line lacks gives an empty cell, which keeps the row as wide as the titles.
        std::string s = c < champs.size() ? champs[c] : std::string();
        // The search resumes three bytes further on, just past the " | " that replaced the line
        // break.
        for (std::size_t p = s.find('\n'); p != std::string::npos; p = s.find('\n', p + 3)) s.replace(p, 1, " | ");
        ligne.push_back(t(s));
    }
    ligne.push_back(proprietaireDe(r, f));
    return ligne;
}

// A tick box or a button with its caption and its click.
template <class T>
T* avecClic(T* c, const Texte& caption, TNotifyEvent clic) {
    // Returns the control itself, so that creating, captioning and wiring fit in one expression.
    // The click may be null, as for "Fermer", which closes through its ModalResult.
    c->setCaption(caption);
    c->OnClick = std::move(clic);
    return c;
}

}  // namespace

TFormResultats::TFormResultats(TForm* owner) : TForm(owner) {
    setName("FormResultats");
    setCaption("Résultats des élèves"_t);
    setPosition(TPosition::poScreenCenter);
    setClientSize(kLargeur, kHauteur);
    setIcone("programme");

    CheckBox1 =
        avecClic(placer<TCheckBox>(this, "CheckBox1", 16, 12, 420, 20),
                 "Enregistrer les résultats des tests dans ce dossier"_t, [this](TObject* s) { CheckBox1Click(s); });
    CheckBox2 = avecClic(placer<TCheckBox>(this, "CheckBox2", 16, 36, 420, 20), "Demander le nom de l'élève"_t,
                         [this](TObject* s) { CheckBox2Click(s); });
    Memo1 = placer<TMemo>(this, "Memo1", 450, 6, 494, 56);
    Memo1->setReadOnly(true);
    Memo1->setWordWrap(true);
    Memo1->setFont(police(clRed, 11));
    // Hidden until there is a notice to show; montrerAvis decides from then on.
    Memo1->Hide();

    Label1 = etiquette(this, "Label1", 16, 74, 90, 16, "Questionnaire :");
    ComboBox1 = placer<TComboBox>(this, "ComboBox1", 110, 70, 300, 22);
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    Label2 = etiquette(this, "Label2", 430, 74, 50, 16, "Élève :"_t);
    ComboBox2 = placer<TComboBox>(this, "ComboBox2", 484, 70, 260, 22);
    ComboBox2->OnChange = [this](TObject* s) { ComboBox2Change(s); };

    Grille1 = placer<TGrille>(this, "Grille1", 16, 100, 928, 246);
    std::vector<Texte> titres;
    // The titles come from the results format itself, so the first columns follow the file's; one
    // more is then added for the file's owner.
    for (const std::string& c : colonnes()) titres.push_back(t(c));
    // Which account wrote the file, as the system says: a line carries
    // whatever account its writer typed.
    titres.push_back("Fichier écrit par"_t);
    Grille1->setColonnes(titres);
    // The latest first.
    Grille1->trierPar(0, false);
    Label3 = etiquette(this, "Label3", 16, 352, 928, 16, "");

    Label4 = etiquette(this, "Label4", 16, 378, 380, 16, "Par questionnaire (tests terminés)"_t);
    Grille2 = placer<TGrille>(this, "Grille2", 16, 396, 380, 160);
    Grille2->setColonnes({"Questionnaire", "Tests terminés"_t, "Élèves"_t, "Médiane des réponses justes"_t});
    Label5 = etiquette(this, "Label5", 404, 378, 540, 16,
                       "Questions manquées au premier essai (le premier test terminé de chaque élève)"_t);
    Grille3 = placer<TGrille>(this, "Grille3", 404, 396, 540, 160);
    Grille3->setColonnes(
        {"Questionnaire", "Question (début du texte)"_t, "Élèves qui l'ont manquée"_t, "Part des élèves"_t});

    Button1 = avecClic(placer<TButton>(this, "Button1", 16, 566, 140, 25), "Exporter (CSV)…"_t,
                       [this](TObject* s) { Button1Click(s); });
    Button2 = avecClic(placer<TButton>(this, "Button2", 164, 566, 170, 25), "Effacer les résultats…"_t,
                       [this](TObject* s) { Button2Click(s); });
    Button3 = avecClic(placer<TButton>(this, "Button3", 844, 566, 100, 25), "Fermer", nullptr);
    // Both Enter and Escape close the window, since there is nothing to confirm.
    Button3->setDefault(true);
    Button3->setCancel(true);
    Button3->ModalResult = mrOk;

    // What a screen reader says of the controls that have no caption of
    // their own.
    ComboBox1->setNomAccessible("Filtre par questionnaire");
    ComboBox2->setNomAccessible("Filtre par élève"_t);
    Grille1->setNomAccessible("Résultats des élèves"_t);
    Grille2->setNomAccessible("Synthèse par questionnaire"_t);
    Grille3->setNomAccessible("Questions manquées au premier essai"_t);
    Memo1->setNomAccessible("Avis"_t);

    setOrdreTabulation(
        {CheckBox1, CheckBox2, ComboBox1, ComboBox2, Grille1, Grille2, Grille3, Button1, Button2, Button3, Memo1});
    // Attached last, because FormResize moves controls that must all exist by then.
    OnResize = [this](TObject* s) { FormResize(s); };
}

void TFormResultats::FormResize(TObject*) {
    // The tables take what the window has beyond its designed size; below
    // it, the designed layout stays and scrolls.
    const int dx = std::max(0, ClientWidth() - kLargeur), dy = std::max(0, ClientHeight() - kHauteur);
    // The extra height goes two thirds to the upper table and the extra width two fifths to the
    // lower left one. The other shares are found by subtraction, so rounding loses no pixel: 100
    // more in height gives 66 and 34.
    const int haut = dy * 2 / 3, bas = dy - haut, gauche = dx * 2 / 5;
    // The plain numbers here and below repeat the constructor's layout, so a control moved there
    // has to be moved here too.
    Memo1->SetBounds(450, 6, 494 + dx, 56);
    Grille1->SetBounds(16, 100, 928 + dx, 246 + haut);
    Label3->SetBounds(16, 352 + haut, 928 + dx, 16);
    Label4->SetBounds(16, 378 + haut, 380 + gauche, 16);
    Grille2->SetBounds(16, 396 + haut, 380 + gauche, 160 + bas);
    Label5->SetBounds(404 + gauche, 378 + haut, 540 + dx - gauche, 16);
    Grille3->SetBounds(404 + gauche, 396 + haut, 540 + dx - gauche, 160 + bas);
    Button1->SetBounds(16, 566 + dy, 140, 25);
    Button2->SetBounds(164, 566 + dy, 170, 25);
    Button3->SetBounds(844 + dx, 566 + dy, 100, 25);
}

// Reloads everything from the folder: settings, results, notices, filters, then the tables. The
// name box is enabled only while results are being recorded.
void TFormResultats::actualiser() {
    const Reglage r = lireReglage();
    CheckBox1->setChecked(r.enregistrer);
    CheckBox2->setChecked(r.demanderNom);
    CheckBox2->setEnabled(r.enregistrer);
    dossier_ = lireDossier();
    // Starts the notices afresh, which drops whatever ajouterAvis had added since the last
    // reading.
    avis_ = dossier_.avis;
    // The folder is tested for writing only when recording is on, and the problem goes first in
    // the list, ahead of the notices from reading.
    if (r.enregistrer)
        if (const Texte e = verifierInscriptible(); !e.empty()) avis_.insert(avis_.begin(), e);
    // Counts over all the results, not just those the filters keep, so the notice does not change
    // with the view.
    std::size_t autres = 0;
    for (std::size_t i = 0; i < dossier_.resultats.size(); ++i)
        if (const FichierLu* f = fichierDe(i); f && compteDifferent(dossier_.resultats[i], *f)) ++autres;
    if (autres > 0)
        avis_.push_back(nombre(static_cast<std::int64_t>(autres)) +
                        (autres > 1 ? " lignes disent un autre compte que celui qui a écrit leur fichier : elles sont "
                                      "marquées en rouge, « autre compte que la ligne » dans la dernière colonne."_t
                                    : " ligne dit un autre compte que celui qui a écrit son fichier : elle est marquée "
                                      "en rouge, « autre compte que la ligne » dans la dernière colonne."_t));
    // These two lists and the combo boxes are filled in the same order, with one "all" entry in
    // front: item n of a box is element n - 1 of its list. afficher depends on that shift.
    questionnaires_ = questionnairesDe(dossier_.resultats);
    eleves_ = elevesDe(dossier_.resultats);
    std::vector<Texte> q{"Tous les questionnaires"};
    for (const std::string& s : questionnaires_) q.push_back(t(s));
    std::vector<Texte> e{"Tous les élèves"_t};
    for (const std::string& s : eleves_) e.push_back(t(s));
    // Each filter stays on the name it showed, where it is still there.
    ComboBox1->setItems(q);
    ComboBox2->setItems(e);
    montrerAvis();
    afficher();
}

void TFormResultats::ajouterAvis(const Texte& avis) {
    avis_.push_back(avis);
    montrerAvis();
}

void TFormResultats::montrerAvis() {
    Texte texte;
    for (const Texte& a : avis_) {
        if (!texte.empty()) texte += "\r\n";
        texte += a;
    }
    Memo1->setText(texte);
    // With no notice left the box disappears instead of staying empty.
    Memo1->setVisible(!avis_.empty());
}

void TFormResultats::afficher() {
    Filtre f;
    // Entry 0 of each list is "all".
    const int q = ComboBox1->ItemIndex(), e = ComboBox2->ItemIndex();
    // Index 0, or -1 when nothing is selected, leaves the filter open. The upper check keeps the
    // index inside the list read last.
    if (q > 0 && static_cast<std::size_t>(q) <= questionnaires_.size())
        f.questionnaire = questionnaires_[static_cast<std::size_t>(q - 1)];
    if (e > 0 && static_cast<std::size_t>(e) <= eleves_.size()) f.eleve = eleves_[static_cast<std::size_t>(e - 1)];
    // Holds positions, not copies: if affiches_ is {2, 5}, the first row of the table is
    // dossier_.resultats[2].
    affiches_ = filtrer(dossier_.resultats, f);

    std::vector<std::vector<Texte>> lignes;
    std::vector<bool> marques;
    lignes.reserve(affiches_.size());
    for (std::size_t i : affiches_) {
        const FichierLu* f = fichierDe(i);
        lignes.push_back(ligneDe(dossier_.resultats[i], f));
        // One mark per row, pushed in step with lignes, so that the red rows are the ones whose
        // last cell names another account.
        marques.push_back(f && compteDifferent(dossier_.resultats[i], *f));
    }
    Grille1->setLignes(std::move(lignes));
    Grille1->setMarques(std::move(marques));

    Texte compte;
    if (dossier_.resultats.empty())
        compte = "Aucun résultat enregistré dans ce dossier."_t;
    else
        compte = nombre(static_cast<std::int64_t>(affiches_.size())) + " résultats affichés sur "_t +
                 nombre(static_cast<std::int64_t>(dossier_.resultats.size())) + ".";
    if (dossier_.lignesIllisibles > 0)
        compte += " "_t + nombre(dossier_.lignesIllisibles) +
                  (dossier_.lignesIllisibles > 1 ? " lignes illisibles laissées de côté (voir ci-dessus)."_t
                                                 : " ligne illisible laissée de côté (voir ci-dessus)."_t);
    Label3->setCaption(compte);

    std::vector<std::vector<Texte>> parQuestionnaire, parQuestion;
    // The summaries cover only the results displayed, so they follow the filters.
    for (const Synthese& s : synthetiser(dossier_.resultats, affiches_)) {
        parQuestionnaire.push_back({t(s.questionnaire), nombre(static_cast<std::int64_t>(s.testsTermines)),
                                    nombre(static_cast<std::int64_t>(s.eleves)),
                                    s.medianeJustes ? decimal(*s.medianeJustes) : Texte("-")});
        // The share is taken over the students of that questionnaire: 3 out of 12 gives "25 %".
        for (const QuestionManquee& m : s.questions)
            parQuestion.push_back({t(s.questionnaire), t(m.texte), nombre(static_cast<std::int64_t>(m.eleves)),
                                   pourcent(m.eleves, s.eleves)});
    }
    Grille2->setLignes(std::move(parQuestionnaire));
    Grille3->setLignes(std::move(parQuestion));
    for (TGrille* g : {Grille1, Grille2, Grille3}) g->ajusterColonnes();
    // lignesAffichees would return nothing to write, so the export button is greyed with an empty
    // view.
    Button1->setEnabled(!affiches_.empty());
}

// origines gives, for each result, the position of its file in fichiers. Either index out of range
// returns null, which callers must handle. The pointer leads into dossier_ and dies with the next
// reading.
const FichierLu* TFormResultats::fichierDe(std::size_t i) const {
    if (i >= dossier_.origines.size() || dossier_.origines[i] >= dossier_.fichiers.size()) return nullptr;
    return &dossier_.fichiers[dossier_.origines[i]];
}

// Walks the table in the order on screen and maps back in two steps. If the row on top is data row
// 4 and affiches_[4] is 9, the first result returned is dossier_.resultats[9].
std::vector<Resultat> TFormResultats::lignesAffichees() const {
    std::vector<Resultat> v;
    for (int i = 0; i < Grille1->RowCount(); ++i) {
        const int donnee = Grille1->ligneDonnee(i);
        if (donnee >= 0 && static_cast<std::size_t>(donnee) < affiches_.size())
            v.push_back(dossier_.resultats[affiches_[static_cast<std::size_t>(donnee)]]);
    }
    return v;
}

// Serves both boxes: the two settings are always written together, as the boxes show them.
void TFormResultats::changerReglage() {
    const Reglage r{CheckBox1->Checked(), CheckBox2->Checked()};
    const Avis echec = ecrireReglage(r);
    if (!echec.empty()) {
        // The folder keeps its setting, and the boxes show it.
        const Reglage avant = lireReglage();
        CheckBox1->setChecked(avant.enregistrer);
        CheckBox2->setChecked(avant.demanderNom);
        CheckBox2->setEnabled(avant.enregistrer);
        for (const Texte& m : echec) boiteInformation(m);
        return;
    }
    CheckBox2->setEnabled(r.enregistrer);
    // The setting is saved even when the folder cannot be written to; the teacher is then warned
    // in the notices.
    if (r.enregistrer)
        if (const Texte e = verifierInscriptible(); !e.empty()) ajouterAvis(e);
}

void TFormResultats::CheckBox1Click(TObject*) { changerReglage(); }

void TFormResultats::CheckBox2Click(TObject*) { changerReglage(); }

void TFormResultats::ComboBox1Change(TObject*) { afficher(); }

void TFormResultats::ComboBox2Change(TObject*) { afficher(); }

void TFormResultats::Button1Click(TObject*) {
    // Taken before the dialog opens, and used both for the file and for the count announced at the
    // end.
    const std::vector<Resultat> lignes = lignesAffichees();
    if (lignes.empty()) return;
    TSaveDialog d(nullptr);
    d.Title = "Exporter les résultats"_t;
    d.Filter = "Fichier CSV (tableur)|*.csv";
    d.DefaultExt = "csv";
    d.InitialDir = dossierDocuments();
    d.FileName = "resultats-eleves.csv";
    if (!d.Execute()) return;
    // The table as it shows (filters and order), in the results files' own
    // form, so that it opens in a spreadsheet and reads back here.
    if (!ecrireFichierUtilisateur(d.FileName, octetsResultats(lignes))) {
        boiteInformation(messageEchecEcriture(d.FileName));
        return;
    }
    boiteInformation(nombre(static_cast<std::int64_t>(lignes.size())) +
                     (lignes.size() > 1 ? " résultats sont exportés dans "_t : " résultat est exporté dans "_t) +
                     d.FileName + ".");
}

void TFormResultats::Button2Click(TObject*) {
    // Tests the files, not the results: a folder whose files hold only unreadable lines has no
    // result to show but can still be cleared.
    if (dossier_.fichiers.empty()) {
        boiteInformation("Il n'y a aucun résultat à effacer dans ce dossier."_t);
        return;
    }
    // What the view shows: everything, or what its filters keep.
    const bool tout = ComboBox1->ItemIndex() <= 0 && ComboBox2->ItemIndex() <= 0;
    if (!tout && affiches_.empty()) {
        boiteInformation("Aucun résultat affiché : il n'y a rien à effacer."_t);
        return;
    }
    // The number announced in the question, and later compared with what was really erased.
    const std::size_t n = tout ? dossier_.resultats.size() : affiches_.size();
    Texte quoi;
    if (tout) {
        quoi = "Effacer les "_t + nombre(static_cast<std::int64_t>(n)) +
               " résultats de tous les élèves, enregistrés dans ce dossier par tous les postes (tous les fichiers de "
               "« resultats »)"_t;
        if (n == 1) quoi = "Effacer le seul résultat enregistré dans ce dossier (tous les fichiers de « resultats »)"_t;
    } else {
        quoi = n > 1 ? "Effacer les "_t + nombre(static_cast<std::int64_t>(n)) + " résultats affichés"_t
                     : "Effacer le résultat affiché"_t;
        std::vector<Texte> filtres;
        if (ComboBox1->ItemIndex() > 0) filtres.push_back("du questionnaire « "_t + ComboBox1->Text() + " »"_t);
        if (ComboBox2->ItemIndex() > 0) filtres.push_back("de l'élève « "_t + ComboBox2->Text() + " »"_t);
        // filtres[0] exists here, because this branch is reached only when at least one box is
        // past its "all" entry.
        quoi += " (" + filtres[0] + (filtres.size() > 1 ? ", "_t + filtres[1] : Texte()) + ")";
        quoi += " ? Les autres résultats restent"_t;
    }
    const int r = boiteQuestion("Effacer les résultats"_t, quoi + (tout ? " ? "_t : ". "_t) +
                                                            "Ils ne pourront pas être retrouvés."_t,
                                {"Effacer", "Annuler"}, 1, 1);
    // Only answer 0, "Effacer", goes on; any other leaves the files as they are.
    if (r != 0) return;
    Avis echecs;
    if (tout) {
        echecs = effacerResultats();
    } else {
        // Gets the reading and the positions together, since affiches_ means nothing without the
        // dossier_ it was computed from.
        Effacement x = effacerLignes(dossier_, affiches_);
        echecs = std::move(x.avis);
        // A partial erasure is told first, for instance 3 out of 5, before the reasons given by
        // the notices.
        if (x.effaces != n)
            echecs.insert(echecs.begin(), nombre(static_cast<std::int64_t>(x.effaces)) + " résultats sur "_t +
                                              nombre(static_cast<std::int64_t>(n)) + " ont été effacés."_t);
    }
    for (const Texte& m : echecs) boiteInformation(m);
    // Done after a failure too: some lines may be gone, and the view has to match what the folder
    // now holds.
    actualiser();
}

}  // namespace fenetres
