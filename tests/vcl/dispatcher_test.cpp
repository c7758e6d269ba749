// Every handler runs through one dispatcher: an exception ends the handler
// and shows in the error box; the program goes on.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <system_error>

#include "vcl/essai.h"
#include "vcl/formes.h"

using dov::Texte;
using namespace dov::litteraux;

namespace {

// Throws from handlers run by vcl::executer or by a button's OnClick, then reads which error boxes
// were recorded and which statements ran. The record behind vcl::essai::boites() is shared by the
// whole process, so SetUp resets it before each test and the exact box counts hold.
class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override { vcl::essai::reinitialiser(); }
};

}  // namespace

TEST_F(Dispatcher, UneExceptionVaDansLaBoiteDErreurEtLeResteContinue) {
    struct Cas {
        std::function<void()> lancer;
        Texte message;
    };
    // The literal with \xA9 is cut in two because a hex escape takes in following hex digits:
    // "\xA9faut" would swallow the f and the a. std::system_error derives from std::runtime_error
    // yet expects a fixed sentence, so a catch of runtime_error placed first would show the wrong
    // text.
    const Cas cas[] = {
        {[] { throw vcl::EFOpenError("Impossible d'ouvrir le fichier x.bmp"); }, "Impossible d'ouvrir le fichier x.bmp"},
        {[] { throw vcl::EInvalidGraphic("Image bitmap non valide"); }, "Image bitmap non valide"},
        {[] { throw vcl::Exception("Problème œuvre"_t); }, "Problème œuvre"_t},
        {[] { throw std::runtime_error("d\xC3\xA9""faut"); }, "défaut"_t},
        {[] { throw 42; }, "Erreur inattendue"},
        // The standard library's English never reaches the user.
        {[] { throw std::bad_alloc(); }, "La mémoire manque : la commande n'a pas pu aller jusqu'au bout."_t},
        {[] { throw std::out_of_range("vector::_M_range_check"); }, "Erreur inattendue : la commande n'a pas pu aller jusqu'au bout."_t},
        {[] { throw std::system_error(std::make_error_code(std::errc::io_error)); },
         "Le système a refusé une opération : la commande n'a pas pu aller jusqu'au bout."_t},
    };
    for (const Cas& c : cas) {
        // Emptied on each turn so that the count of 1 below concerns this case alone.
        vcl::essai::vider();
        int etat = 0;
        vcl::executer([&] {
            etat = 1;
            c.lancer();
            etat = 2;
        });
        EXPECT_EQ(etat, 1) << "what was done before the throw stays, the rest is skipped";
        ASSERT_EQ(vcl::essai::boites().size(), 1u);
        const auto& b = vcl::essai::boites()[0];
        EXPECT_EQ(b.genre, vcl::essai::Boite::Genre::Erreur);
        EXPECT_EQ(b.titre, vcl::Application->Title);
        EXPECT_EQ(b.message, c.message);
        vcl::executer([&] { etat = 3; });
        EXPECT_EQ(etat, 3);
        // Still 1: a handler that ends normally adds no box.
        EXPECT_EQ(vcl::essai::boites().size(), 1u);
    }
}

TEST_F(Dispatcher, UnBoutonDontLeGestionnaireEchoueResteUtilisable) {
    vcl::TForm forme(nullptr);
    vcl::TButton bouton(&forme);
    int clics = 0;
    bouton.OnClick = [&](vcl::TObject* s) {
        EXPECT_EQ(s, &bouton);
        if (++clics == 1) throw vcl::EFOpenError("Impossible d'ouvrir le fichier V.bmp");
    };
    bouton.Click();
    bouton.Click();
    EXPECT_EQ(clics, 2);
    ASSERT_EQ(vcl::essai::boites().size(), 1u);
    EXPECT_EQ(vcl::essai::boites()[0].message, "Impossible d'ouvrir le fichier V.bmp");
}

TEST_F(Dispatcher, UnGestionnairePeutSeRemplacerPendantQuIlTourne) {
    vcl::TForm forme(nullptr);
    vcl::TButton bouton(&forme);
    int premier = 0, second = 0;
    bouton.OnClick = [&](vcl::TObject*) {
        // The assignment replaces the handler while it runs, and ++premier afterwards still reads
        // its captures. The running closure must therefore outlive its own replacement.
        bouton.OnClick = [&](vcl::TObject*) { ++second; };
        ++premier;
    };
    bouton.Click();
    bouton.Click();
    EXPECT_EQ(premier, 1);
    EXPECT_EQ(second, 1);
}
