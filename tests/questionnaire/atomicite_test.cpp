// Every operation that writes several files is all or nothing: stopped after
// each single step of its write sequence (the process "dies" there: that
// step is cut, the later ones never happen, its lock goes), the folder reads,
// for a fresh start-up and for a reader that cannot recover (a read-only
// share, another station holding the lock), exactly as the catalogue before
// or exactly as after: titles in order, each entry's questions, "Tout"
// holding the questions of the entries it combines. The same when the
// start-up's own recovery is stopped after each of its steps, and when one
// step fails instead (the operation then says so, and nothing changed).
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "outils_questionnaire.h"
#include "questionnaire/maintenance.h"
#include "questionnaire/systeme.h"
#include "temoin.h"

namespace dov::essais {
namespace {

namespace essai = systeme::essai;

struct Operation {
    const char* nom;
    // Runs in a station on the catalogue; the steps count from `depart()`.
    std::function<Avis(Station&, const std::function<void()>& depart)> faire;
};

void PrintTo(const Operation& o, std::ostream* os) { *os << o.nom; }

const Operation kOperations[] = {
    {"enregistrer",
     [](Station& s, const std::function<void()>& depart) {
         s.choisir(2);
         ajouterSimple("Une question de plus\r\nsur deux lignes", 3);
         depart();
         return enregistrerQuestionnaire();
     }},
#ifndef _WIN32
    // Gamma's texts kept whole beside its question file, with one more. Its
    // steps are those of a save (above) and of the complement, whose
    // writing nothing platform-specific touches; under Wine, where every
    // step is slow, the other operations still move, delete and rebuild
    // Gamma's complement.
    {"enregistrer_avec_symboles",
     [](Station& s, const std::function<void()>& depart) {
         s.choisir(4);
         ajouterSimple("Une question de plus : U \u2264 50 V\r\nsur deux lignes"_t, 3);
         depart();
         return enregistrerQuestionnaire();
     }},
#endif
    {"monter",
     [](Station& s, const std::function<void()>& depart) {
         s.choisir(3);
         depart();
         return echangerQuestionnaires(3, 2);
     }},
    {"descendre",
     [](Station& s, const std::function<void()>& depart) {
         s.choisir(3);
         depart();
         return echangerQuestionnaires(3, 4);
     }},
    {"supprimer",
     [](Station& s, const std::function<void()>& depart) {
         s.choisir(3);
         depart();
         return supprimerQuestionnaire(3);
     }},
    {"importer",
     [](Station& s, const std::function<void()>& depart) {
         // Beside the questionnaire loaded: two new ones and a picture.
         s.choisir(2);
         std::vector<QuestionnaireNeuf> nouveaux{{"Delta", {}}, {"Epsilon", {}}};
         for (int i = 1; i <= 12; ++i)
             nouveaux[static_cast<std::size_t>(i % 2)].questions.push_back(
                 FicheQuestion{3, 101, Texte("importée ") + enDecimal(i) + (i == 5 ? " \u03C0"_t : Texte()) + "\r\nsuite",
                               "delta.bmp", " ", {"a", "b", "c"}});
         const std::vector<FichierNeuf> images{{"delta.bmp", "BM une image de Delta"}};
         depart();
         return ajouterQuestionnaires(nouveaux, images);
     }},
    {"importer_avec_reglages",
     [](Station& s, const std::function<void()>& depart) {
         // The settings a file gave: one questionnaire with them alone in
         // its complement, one with them beside its kept texts.
         s.choisir(2);
         std::vector<QuestionnaireNeuf> nouveaux{{"Delta", {}, {}}, {"Epsilon", {}, {}}};
         for (int i = 1; i <= 6; ++i)
             nouveaux[static_cast<std::size_t>(i % 2)].questions.push_back(
                 FicheQuestion{2, 1, Texte("importée ") + enDecimal(i) + (i == 5 ? " \u03C0"_t : Texte()), "V.bmp",
                               " ", {"a", "b"}});
         for (QuestionnaireNeuf& n : nouveaux) {
             n.reglages.melangerReponses = true;
             n.reglages.ordreFixe.insert(empreinteQuestion(n.questions[0]));
         }
         depart();
         return ajouterQuestionnaires(nouveaux, {});
     }},
    {"premier_enregistrement",
     [](Station& s, const std::function<void()>& depart) {
         s.nouveau("Delta");
         for (int i = 1; i <= 10; ++i) ajouterSimple(Texte("Delta ") + enDecimal(i), 2 + i % 4);
         depart();
         return enregistrerQuestionnaire();
     }},
};

class Atomicite : public ::testing::TestWithParam<Operation> {
protected:
    void SetUp() override { essai::synchronisationReelle(false); }
    void TearDown() override {
        essai::reprendre();
        essai::synchronisationReelle(true);
    }

    // Runs the operation on a fresh catalogue, cut after k steps (-1: never)
    // or with step k failing; returns its messages and, for an uncut run,
    // the number of steps it made.
    // courant: the cut is a power cut (what was not flushed is lost).
    Avis lancer(long couperApres, long echouerApres = -1, long* pas = nullptr, bool courant = false) {
        ecrireTemoin();
        Avis avis;
        {
            Station s;
            avis = GetParam().faire(s, [&] {
                if (couperApres >= 0 && courant) essai::couperCourantApres(couperApres);
                else if (couperApres >= 0) essai::couperApres(couperApres);
                else essai::echouerApres(echouerApres);
            });
            if (pas) *pas = essai::pas();
            essai::reprendre();
        }
        return avis;
    }

    // The catalogue before the operation and after a whole run of it, each
    // in a folder of its own, and the run's number of steps; a whole run
    // leaves none of its names behind.
    void photographierAvantEtApres() {
        {
            DossierTemporaire d;
            ecrireTemoin();
            avant_ = photographier(true);
            fichiersAvant_ = fichiers();
        }
        DossierTemporaire d;
        ASSERT_EQ(lancer(-1, -1, &pas_), Avis{});
        apres_ = photographier(true);
        fichiersApres_ = fichiers();
        EXPECT_EQ(restesDOperation(), std::vector<std::string>{});
    }

    // Every file of the folder and of "supprimes" after a fresh start, by
    // name and bytes: the lock file and the journal (marked done, holding
    // the last operation's names) aside, and the time of day left out of
    // the names of a deleted questionnaire's kept copies. A recovery that
    // leaves a file it should have removed, or removes one it should have
    // kept, shows here even when no reader would see it.
    static std::map<std::string, std::string> fichiers() {
        static const std::regex date(R"(\(\d{4}-\d\d-\d\d \d\dh\d\dm\d\d\))");
        std::map<std::string, std::string> m;
        for (auto& [nom, octets] : fichiersDuDossierEtSousDossiers()) {
            if (nom == journal::kVerrou || nom == journal::kJournal) continue;
            m[std::regex_replace(nom, date, "(date)")] = octets;
        }
        return m;
    }

    std::string etatFichiers() {
        const auto f = fichiers();
        if (f == fichiersAvant_) return "avant";
        if (f == fichiersApres_) return "apres";
        std::string r = "NI AVANT NI APRES :";
        for (const auto& [nom, octets] : f)
            if (!fichiersAvant_.count(nom) && !fichiersApres_.count(nom)) r += " en trop " + nom;
        for (const auto& [nom, octets] : fichiersApres_)
            if (!f.count(nom) && !fichiersAvant_.count(nom)) r += " manque " + nom;
        return r;
    }

    std::string etat(const Photo& p) {
        if (p == avant_) return "avant";
        if (p == apres_) return "apres";
        return "NI AVANT NI APRES";
    }

    Photo avant_, apres_;
    std::map<std::string, std::string> fichiersAvant_, fichiersApres_;
    long pas_ = 0;
};

TEST_P(Atomicite, EveryStopLeavesTheCatalogueBeforeOrAfter) {
    ASSERT_NO_FATAL_FAILURE(photographierAvantEtApres());
    ASSERT_NE(avant_, apres_);
    ASSERT_TRUE(toutEstLaSomme(avant_));
    // A move does not rebuild "Tout": its questions keep their former order.
    if (std::string(GetParam().nom) == "monter" || std::string(GetParam().nom) == "descendre")
        EXPECT_EQ(apres_.questions[0], avant_.questions[0]);
    else
        EXPECT_TRUE(toutEstLaSomme(apres_));
    ASSERT_GT(pas_, 10);

    int vus[2] = {0, 0};
    for (long k = 0; k <= pas_; ++k) {
        SCOPED_TRACE("coupé après " + std::to_string(k) + " pas sur " + std::to_string(pas_));
        // The recovery's own steps, with this cut: counted once.
        long pasRecuperation = 0;
        {
            DossierTemporaire d;
            lancer(k);
            const std::string lu = etat(photographier(false));
            ASSERT_NE(lu, "NI AVANT NI APRES") << "lecteur sans reprise";
            essai::couperApres(-1);
            const std::string repris = etat(photographier(true));
            pasRecuperation = essai::pas();
            essai::reprendre();
            ASSERT_NE(repris, "NI AVANT NI APRES") << "après la reprise";
            ++vus[repris == "apres"];
            ASSERT_EQ(restesDOperation(), std::vector<std::string>{});
            // The folder's files are those of the same side, exactly.
            ASSERT_EQ(etatFichiers(), repris);
            // Started again, the folder stays as the first start left it.
            ASSERT_EQ(etat(photographier(true)), repris);
        }
        // A second stop, during the recovery. Under Wine, where each step is
        // slow, only where the recovery has a journal to finish or undo (the
        // other recoveries only remove staged files).
        bool journalEnCours = true;
#ifdef _WIN32
        {
            DossierTemporaire d;
            lancer(k);
            journalEnCours = lireOctets(journal::kJournal).rfind("DOV", 0) == 0 || fichierExiste(journal::kAnnulation);
        }
#endif
        for (long j = 0; journalEnCours && j < pasRecuperation; ++j) {
            SCOPED_TRACE("reprise coupée après " + std::to_string(j));
            DossierTemporaire d;
            lancer(k);
            essai::couperApres(j);
            photographier(true);
            essai::reprendre();
            ASSERT_NE(etat(photographier(false)), "NI AVANT NI APRES") << "lecteur sans reprise";
            const std::string repris = etat(photographier(true));
            ASSERT_NE(repris, "NI AVANT NI APRES");
            ASSERT_EQ(restesDOperation(), std::vector<std::string>{});
            ASSERT_EQ(etatFichiers(), repris);
        }
    }
    // The stops fell on both sides of the moment the operation is done.
    EXPECT_GT(vus[0], 0);
    EXPECT_GT(vus[1], 0);
}

#ifndef _WIN32
// The same with the power going at each step: what the disk had not made
// durable is lost (each file cut back to its last flush, each rename, link,
// new name and removal not yet made durable by its folder's flush undone).
// A fresh start then finds the catalogue before or after, and the folder's
// files exactly so; and so again when the power goes during that recovery.
// These cuts are where the recovery's check that each staged file holds
// what the journal says is what tells an operation that can be finished.
TEST_P(Atomicite, EveryPowerCutLeavesTheCatalogueBeforeOrAfter) {
    ASSERT_NO_FATAL_FAILURE(photographierAvantEtApres());
    int vus[2] = {0, 0};
    for (long k = 0; k <= pas_; ++k) {
        SCOPED_TRACE("courant coupé après " + std::to_string(k) + " pas sur " + std::to_string(pas_));
        long pasRecuperation = 0;
        {
            DossierTemporaire d;
            lancer(k, -1, nullptr, true);
            ASSERT_NE(etat(photographier(false)), "NI AVANT NI APRES") << "lecteur sans reprise";
            essai::couperApres(-1);
            const std::string repris = etat(photographier(true));
            pasRecuperation = essai::pas();
            essai::reprendre();
            ASSERT_NE(repris, "NI AVANT NI APRES") << "après la reprise";
            ++vus[repris == "apres"];
            ASSERT_EQ(restesDOperation(), std::vector<std::string>{});
            ASSERT_EQ(etatFichiers(), repris);
        }
        for (long j = 0; j < pasRecuperation; ++j) {
            SCOPED_TRACE("reprise coupée par le courant après " + std::to_string(j));
            DossierTemporaire d;
            lancer(k, -1, nullptr, true);
            essai::couperCourantApres(j);
            photographier(true);
            essai::reprendre();
            const std::string repris = etat(photographier(true));
            ASSERT_NE(repris, "NI AVANT NI APRES");
            ASSERT_EQ(restesDOperation(), std::vector<std::string>{});
            ASSERT_EQ(etatFichiers(), repris);
        }
    }
    EXPECT_GT(vus[0], 0);
    EXPECT_GT(vus[1], 0);
}
#endif

TEST_P(Atomicite, AStepThatFailsChangesNothingAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(photographierAvantEtApres());
    for (long k = 0; k < pas_; ++k) {
        SCOPED_TRACE("pas " + std::to_string(k) + " refusé sur " + std::to_string(pas_));
        DossierTemporaire d;
        const Avis avis = lancer(-1, k);
        // Whatever was refused, the messages tell the truth: no message, the
        // operation is done; a message, nothing changed.
        const std::string lu = etat(photographier(true));
        ASSERT_EQ(lu, avis.empty() ? "apres" : "avant") << (avis.empty() ? std::string() : avis[0].enUtf8());
        ASSERT_EQ(restesDOperation(), std::vector<std::string>{});
        ASSERT_EQ(etatFichiers(), lu);
        for (const Texte& m : avis) EXPECT_EQ(m.octets().rfind("Le ", 0), 0u) << m.enUtf8();
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, Atomicite, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& i) { return std::string(i.param.nom); });

}  // namespace
}  // namespace dov::essais
