// Reading aloud during a test, with a voice of the test's in place of the
// system's (the texts handed to it, in order): off until F9, then F7 the
// question and its numbered answers, F8 the help text, Ctrl and F9 the rate;
// the choice kept in the user's settings; without a voice, said once.
#include <QSettings>

#include "fenetres/clics.h"
#include "fenetres/programme.h"
#include "vcl/voix.h"

namespace dov::essais {
namespace {

namespace voix = vcl::voix;

struct Journal {
    std::vector<std::vector<std::string>> lectures;
    std::vector<double> debits;
    int arrets = 0;
    bool disponible = true;
};

class VoixDEssai : public voix::Moteur {
public:
    explicit VoixDEssai(Journal& j) : j_(j) {}
    bool disponible() override { return j_.disponible; }
    void lire(const std::vector<Texte>& textes, double debit) override {
        std::vector<std::string> l;
        for (const Texte& t : textes) l.push_back(t.enUtf8());
        j_.lectures.push_back(l);
        j_.debits.push_back(debit);
    }
    void arreter() override { ++j_.arrets; }

private:
    Journal& j_;
};

class Lecture : public Programme {
protected:
    void SetUp() override {
        Programme::SetUp();
        voix::reinitialiser();
        voix::utiliserFichier((dossier_.chemin() / "reglages.ini").string());
        voix::utiliserMoteur(std::make_unique<VoixDEssai>(journal_));
    }
    void TearDown() override {
        Programme::TearDown();
        voix::reinitialiser();
    }
    std::vector<std::string> derniere() {
        return journal_.lectures.empty() ? std::vector<std::string>{} : journal_.lectures.back();
    }
    Journal journal_;
};

TEST_F(Lecture, EteinteJusquaF9PuisLaQuestionEtLAide) {
    QuestionFichier q = questionSimple("Q1", 3, 10);
    commencer({q});
    appuyer(*f, Qt::Key_F7);
    appuyer(*f, Qt::Key_F8);
    EXPECT_TRUE(journal_.lectures.empty()) << "off until it is turned on";
    EXPECT_FALSE(voix::active());

    appuyer(*f, Qt::Key_F9);
    EXPECT_TRUE(voix::active());
    EXPECT_EQ(derniere(), (std::vector<std::string>{"Lecture à voix haute activée"}));
    appuyer(*f, Qt::Key_F7);
    EXPECT_EQ(derniere(), (std::vector<std::string>{"Question 1 sur 1 : Q1", "Réponse 1 : Q1.1", "Réponse 2 : Q1.2",
                                                    "Réponse 3 : Q1.3"}));
    appuyer(*f, Qt::Key_F8);
    EXPECT_EQ(derniere(), (std::vector<std::string>{"aide Q1"}));
    // Nothing else changed on the window.
    EXPECT_EQ(coches(), "00000");
    EXPECT_FALSE(f->Label7->Visible());
    EXPECT_TRUE(vcl::essai::boites().empty());

    // Off again: the voice stops, and says so first.
    appuyer(*f, Qt::Key_F9);
    EXPECT_FALSE(voix::active());
    EXPECT_EQ(derniere(), (std::vector<std::string>{"Lecture à voix haute désactivée"}));
    EXPECT_GE(journal_.arrets, 1);
    const std::size_t avant = journal_.lectures.size();
    appuyer(*f, Qt::Key_F7);
    EXPECT_EQ(journal_.lectures.size(), avant);
}

TEST_F(Lecture, LaVitesseEtLeChoixRestentDUneFoisALAutre) {
    commencer({questionSimple("Q1", 2, 1)});
    appuyer(*f, Qt::Key_F9);
    // Normal, then each Ctrl+F9 one step faster, back to the slowest.
    const std::vector<std::pair<double, const char*>> pas = {
        {0.25, "rapide"}, {0.5, "très rapide"}, {-0.5, "très lente"}, {-0.25, "lente"}, {0.0, "normale"}, {0.25, "rapide"}};
    for (const auto& [d, nom] : pas) {
        appuyer(*f, Qt::Key_F9, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(voix::debit(), d);
        EXPECT_EQ(derniere(), (std::vector<std::string>{std::string("Vitesse de lecture : ") + nom}));
    }
    appuyer(*f, Qt::Key_F7);
    EXPECT_DOUBLE_EQ(journal_.debits.back(), 0.25) << "the voice reads at the rate chosen";
    {
        QSettings r(QString::fromStdString((dossier_.chemin() / "reglages.ini").string()), QSettings::IniFormat);
        EXPECT_TRUE(r.value("lecture/active").toBool());
        EXPECT_DOUBLE_EQ(r.value("lecture/debit").toDouble(), 0.25);
    }
    // The next start takes them again.
    voix::reinitialiser();
    voix::utiliserFichier((dossier_.chemin() / "reglages.ini").string());
    EXPECT_FALSE(voix::active());
    voix::charger();
    EXPECT_TRUE(voix::active());
    EXPECT_DOUBLE_EQ(voix::debit(), 0.25);
}

TEST_F(Lecture, SansVoixLaToucheLeDitUneFois) {
    journal_.disponible = false;
    commencer({questionSimple("Q1", 2, 1)});
    appuyer(*f, Qt::Key_F9);
    appuyer(*f, Qt::Key_F7);
    appuyer(*f, Qt::Key_F8);
    EXPECT_TRUE(journal_.lectures.empty());
    ASSERT_EQ(vcl::essai::boites().size(), 1u) << "said once";
    EXPECT_EQ(vcl::essai::boites()[0].genre, vcl::essai::Boite::Genre::Information);
    EXPECT_EQ(vcl::essai::boites()[0].message.enUtf8(),
              "Aucune voix n'est installée sur cet ordinateur : la lecture à voix haute n'est pas possible.");
}

}  // namespace
}  // namespace dov::essais
