// Forms, modal forms, boxes and the file dialog, through the test seam.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "vcl/essai.h"
#include "vcl/formes.h"

using dov::Texte;
using namespace dov::litteraux;

namespace {

// Drives forms, message boxes and the file dialog in two ways. With the seam on, answers queued
// beforehand are used up in order and each request is recorded. With it off, real Qt windows open
// and a timer set beforehand acts on them from inside their event loop. TearDown turns the seam
// back on, so a test that turned it off, even one cut short by a failed ASSERT, does not leave
// real dialogs blocking the next.
class Formes : public ::testing::Test {
protected:
    void SetUp() override { vcl::essai::reinitialiser(); }
    void TearDown() override { vcl::essai::activer(); }
};

}  // namespace

TEST_F(Formes, ShowModalReponduParLeJoint) {
    vcl::TForm principale(nullptr);
    vcl::TForm apropos(&principale);
    apropos.setCaption("A propos");
    // One queued answer serves one call: the first ShowModal takes mrCancel and the second finds
    // the queue empty.
    vcl::essai::repondreModale(vcl::mrCancel);
    EXPECT_EQ(apropos.ShowModal(), vcl::mrCancel);
    EXPECT_EQ(apropos.ShowModal(), vcl::mrOk) << "nothing queued: OK";
    EXPECT_EQ(vcl::essai::formesModales(), (std::vector<Texte>{"A propos", "A propos"}));
    EXPECT_FALSE(apropos.Showing());
    EXPECT_FALSE(apropos.fenetre()->isVisible());
}

TEST_F(Formes, ShowModalReelFermeParLeBoutonAResultat) {
    vcl::essai::desactiver();
    vcl::TForm principale(nullptr);
    vcl::TForm apropos(&principale);
    vcl::TButton ok(&apropos);
    // No OnClick is set: a click on a button with a ModalResult is enough to end the modal form
    // with that value.
    ok.ModalResult = vcl::mrOk;
    ok.setDefault(true);
    int fermetures = 0;
    apropos.OnClose = [&](vcl::TObject*) { ++fermetures; };
    bool modaleVue = false;
    // Set before ShowModal, which blocks until the form closes; the timer fires inside its loop.
    // The modal state is noted before the click, since the click ends it.
    QTimer::singleShot(0, [&] {
        modaleVue = apropos.enModal() && apropos.Showing() && apropos.fenetre()->isModal();
        ok.Click();
    });
    EXPECT_EQ(apropos.ShowModal(), vcl::mrOk);
    EXPECT_TRUE(modaleVue);
    EXPECT_EQ(fermetures, 1);
    EXPECT_FALSE(apropos.Showing());
    EXPECT_FALSE(apropos.enModal());
    // Closed by other means, the answer is Cancel.
    QTimer::singleShot(0, [&] { apropos.Close(); });
    // The same form is run again: the mrOk of the first run must not linger as the answer of the
    // second.
    EXPECT_EQ(apropos.ShowModal(), vcl::mrCancel);
}

TEST_F(Formes, BoitesEnregistrees) {
    vcl::boiteInformation("Il faut choisir un questionnaire dans le Menu Test");
    vcl::boiteErreur("Impossible d'ouvrir le fichier x.bmp");
    ASSERT_EQ(vcl::essai::boites().size(), 2u);
    const auto& info = vcl::essai::boites()[0];
    EXPECT_EQ(info.genre, vcl::essai::Boite::Genre::Information);
    EXPECT_EQ(info.titre, "Information");
    EXPECT_EQ(info.message, "Il faut choisir un questionnaire dans le Menu Test");
    const auto& erreur = vcl::essai::boites()[1];
    EXPECT_EQ(erreur.genre, vcl::essai::Boite::Genre::Erreur);
    EXPECT_EQ(erreur.titre, "DOV");
    vcl::essai::vider();
    EXPECT_TRUE(vcl::essai::boites().empty());
}

TEST_F(Formes, QuestionRepondueParLeJointSinonParSonBoutonParDefaut) {
    const std::vector<Texte> boutons{"Enregistrer", "Ne pas enregistrer", "Annuler"};
    vcl::essai::repondreQuestion(1);
    vcl::essai::repondreQuestion(7);  // no such button: as if the box were closed
    // The last two arguments are the index of the default button and the index returned for a
    // closed box. The three calls give 1 as queued, then 2 because 7 is outside 0 to 2, then 0
    // from the empty queue.
    EXPECT_EQ(vcl::boiteQuestion("DOV", "Enregistrer ?", boutons, 0, 2), 1);
    EXPECT_EQ(vcl::boiteQuestion("DOV", "Enregistrer ?", boutons, 0, 2), 2);
    EXPECT_EQ(vcl::boiteQuestion("DOV", "Enregistrer ?", boutons, 0, 2), 0) << "nothing queued: the default";
    ASSERT_EQ(vcl::essai::boites().size(), 3u);
    const auto& q = vcl::essai::boites()[0];
    EXPECT_EQ(q.genre, vcl::essai::Boite::Genre::Question);
    EXPECT_EQ(q.titre, "DOV");
    EXPECT_EQ(q.message, "Enregistrer ?");
    EXPECT_EQ(q.boutons, boutons);
    EXPECT_EQ(q.reponse, 1);
}

TEST_F(Formes, QuestionReelleGardeLOrdreDeSesBoutons) {
    vcl::essai::desactiver();
    std::vector<QString> vus;
    QString defaut;
    // The texts are copied out while the box is open, because it is out of reach once
    // boiteQuestion returns. Clicking the button at position 2, "Annuler", must give 2, which ties
    // the displayed order to the returned index.
    QTimer::singleShot(0, [&] {
        auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(b, nullptr);
        for (QAbstractButton* p : b->buttons()) vus.push_back(p->text());
        defaut = b->defaultButton() ? b->defaultButton()->text() : QString();
        b->buttons().at(2)->click();
    });
    EXPECT_EQ(vcl::boiteQuestion("DOV", "Supprimer ?", {"Oui", "Non", "Annuler"}, 1, 1), 2);
    EXPECT_EQ(vus, (std::vector<QString>{"Oui", "Non", "Annuler"}));
    EXPECT_EQ(defaut, "Non");
    // Escape gives the answer of a closed box.
    QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
    // Closed without a click, the box returns the last argument, 1.
    EXPECT_EQ(vcl::boiteQuestion("DOV", "Supprimer ?", {"Oui", "Non"}, 1, 1), 1);
}

TEST_F(Formes, DialogueDeFichierReponduParLeJoint) {
    vcl::TForm forme(nullptr);
    vcl::TOpenDialog d(&forme);
    d.Filter = "fichier image bitmap|*.bmp";
    d.InitialDir = "c:\\DOV";
    vcl::essai::repondreFichier(Texte("/tmp/images/Pompe.bmp"));
    // A path stands for an accepted dialog and nullopt for a cancelled one. The two false results
    // below thus have different causes: the queued nullopt, then an empty queue.
    vcl::essai::repondreFichier(std::nullopt);
    EXPECT_TRUE(d.Execute());
    EXPECT_EQ(d.FileName, "/tmp/images/Pompe.bmp");
    EXPECT_FALSE(d.Execute());
    EXPECT_FALSE(d.Execute()) << "nothing queued: cancel";
    // Cancelled dialogs are recorded too, hence three entries for one accepted file.
    ASSERT_EQ(vcl::essai::dialoguesFichier().size(), 3u);
    EXPECT_EQ(vcl::essai::dialoguesFichier()[0].filtre, "fichier image bitmap|*.bmp");
    EXPECT_EQ(vcl::essai::dialoguesFichier()[0].dossier, "c:\\DOV");
}

TEST_F(Formes, FermerLanceOnCloseEtCacheSansDetruire) {
    vcl::TForm principale(nullptr);
    // Registered with principale as its component and not deleted here; the ComponentCount of 1 at
    // the end shows that closing twice did not remove it.
    auto* aide = new vcl::TForm(&principale);
    aide->setCaption("Aide");
    int fermetures = 0;
    aide->OnClose = [&](vcl::TObject* s) {
        EXPECT_EQ(s, aide);
        ++fermetures;
        // The throw must neither leave Close() nor stop the form from hiding: its message ends in
        // a box and the window is hidden all the same.
        throw vcl::Exception("dans OnClose");
    };
    aide->Show();
    EXPECT_TRUE(aide->Showing());
    EXPECT_TRUE(aide->fenetre()->isVisible());
    aide->Close();
    EXPECT_EQ(fermetures, 1);
    EXPECT_FALSE(aide->Showing());
    EXPECT_FALSE(aide->fenetre()->isVisible());
    ASSERT_EQ(vcl::essai::boites().size(), 1u);
    EXPECT_EQ(vcl::essai::boites()[0].message, "dans OnClose");
    // The close button of the title bar does the same.
    aide->Show();
    // QWidget::close goes through Qt's close event instead of the form's Close(), and must still
    // run OnClose once.
    aide->fenetre()->close();
    EXPECT_EQ(fermetures, 2);
    EXPECT_FALSE(aide->fenetre()->isVisible());
    EXPECT_EQ(principale.ComponentCount(), 1);
    EXPECT_EQ(aide->Caption(), "Aide");
}

TEST_F(Formes, CreerLanceOnCreate) {
    vcl::TForm forme(nullptr);
    int n = 0;
    forme.OnCreate = [&](vcl::TObject*) { ++n; };
    // The constructor has already returned when OnCreate is assigned, so creer() is a separate
    // call, made once the handlers are in place.
    forme.creer();
    EXPECT_EQ(n, 1);
}

TEST_F(Formes, FenetrePrincipaleAgrandieAvecSonIcone) {
    vcl::TForm forme(nullptr);
    forme.setCaption("Lycée Tarvinel Valdorne 99000"_t);
    forme.setBoundsRestaures(189, 64, 451, 304);
    forme.setWindowState(vcl::TWindowState::wsMaximized);
    forme.setIcone("programme");
    forme.Show();
    EXPECT_EQ(forme.fenetre()->windowTitle(), QString::fromUtf8("Lycée Tarvinel Valdorne 99000"));
    // windowState() is a set of flags, so the maximized bit is tested and not the whole value.
    EXPECT_TRUE(forme.fenetre()->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(forme.fenetre()->windowIcon().isNull());
    forme.Close();
}

TEST_F(Formes, DialogueABordFixeDeTailleClient) {
    vcl::TForm apropos(nullptr);
    apropos.setBorderStyle(vcl::TBorderStyle::bsDialog);
    apropos.setPosition(vcl::TPosition::poScreenCenter);
    apropos.setClientSize(298, 213);
    EXPECT_EQ(apropos.ClientWidth(), 298);
    EXPECT_EQ(apropos.ClientHeight(), 213);
    apropos.Show();
    // Equal minimum and maximum sizes are what keep a Qt window from being resized.
    EXPECT_EQ(apropos.fenetre()->minimumSize(), apropos.fenetre()->maximumSize());
    apropos.Close();
}

TEST_F(Formes, PasDEcranQuandLesEssaisLeDemandent) {
    EXPECT_TRUE(vcl::ecranDisponible());
    vcl::essai::simulerSansEcran(true);
    EXPECT_FALSE(vcl::ecranDisponible());
    // Put back so that the simulated state does not outlast the test.
    vcl::essai::simulerSansEcran(false);
}

TEST_F(Formes, LaQuestionAvantFermeturePeutRetenirLaForme) {
    vcl::essai::activer();
    vcl::TForm principale(nullptr);
    vcl::TForm forme(&principale);
    int questions = 0, fermetures = 0;
    bool accord = false;
    // peutFermer comes in by reference as true and carries the answer back out. accord is captured
    // by reference too, so changing it later changes the handler's answer.
    forme.OnCloseQuery = [&](vcl::TObject* s, bool& peutFermer) {
        EXPECT_EQ(s, &forme);
        EXPECT_TRUE(peutFermer) << "yes unless the handler says no";
        ++questions;
        peutFermer = accord;
    };
    forme.OnClose = [&](vcl::TObject*) { ++fermetures; };
    forme.Show();
    forme.Close();
    EXPECT_TRUE(forme.Showing());
    EXPECT_EQ(fermetures, 0);
    // The title bar's close asks the same.
    QCloseEvent e;
    // sendEvent delivers the event before it returns, so the results can be checked at once.
    QCoreApplication::sendEvent(forme.fenetre(), &e);
    EXPECT_TRUE(forme.Showing());
    EXPECT_EQ(questions, 2);
    // A handler that raises keeps the form open, and says why.
    forme.OnCloseQuery = [&](vcl::TObject*, bool&) { throw vcl::Exception("panne"); };
    forme.Close();
    EXPECT_TRUE(forme.Showing());
    // One box in all: the two plain refusals before the throw produced none.
    ASSERT_EQ(vcl::essai::boites().size(), 1u);
    EXPECT_EQ(vcl::essai::boites()[0].message, "panne");
    forme.OnCloseQuery = [&](vcl::TObject*, bool& peutFermer) { peutFermer = accord; };
    accord = true;
    forme.Close();
    EXPECT_FALSE(forme.Showing());
    // Of four attempts to close, OnClose ran for the one that was agreed to.
    EXPECT_EQ(fermetures, 1);
}
