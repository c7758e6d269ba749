// The complement files: texts with characters Windows-1252 lacks kept whole
// beside the question files, which hold their stand-ins; never a new file
// where every text fits; never a text on a question it does not belong to.
#include "questionnaire/complement.h"

#include <filesystem>
#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "outils_questionnaire.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/maintenance.h"
#include "questionnaire/systeme.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

// Every file of the folder by name (the data files only).
std::map<std::string, std::string> fichiers() {
    std::map<std::string, std::string> m;
    for (const std::string& n : systeme::lister("."))
        if (systeme::genre(n) == systeme::Genre::Ordinaire && n != "dov.verrou" && n != "dov.journal") m[n] = lireOctets(n);
    return m;
}

// Complement c, its fingerprint that of question file q: what a save that
// rewrote q (a line break read from a file gains a CR, as every save of a
// text read does) writes.
std::string avecEmpreinte(const std::string& c, const std::string& q) {
    char e[48];
    std::snprintf(e, sizeof e, "fichier %zu %016llx", q.size(), static_cast<unsigned long long>(systeme::empreinte(q)));
    std::string r = c;
    const std::size_t p = r.find("fichier ");
    r.replace(p, r.find('\n', p) - p, e);
    return r;
}

// A folder of the program's own: questionnaires made and saved by it.
class AvecDossier : public EtatNeuf {
protected:
    AvecDossier() {
        editionDeverrouillee = true;
        complement::oublierMessages();
    }
    ~AvecDossier() override { editionDeverrouillee = false; }

    template <class F>
    void creer(const Texte& titre, F&& remplir) {
        EntreeTest* e = menu.creerEntree(titre);
        menu.ajouterEntree(e);
        ++nbQuestionnaires;
        itemsTest[static_cast<std::size_t>(nbQuestionnaires - 1)] = e;
        composerNoms(nbQuestionnaires);
        questionnaireCourant = nbQuestionnaires;
        viderListe();
        remplir();
        for (const Texte& m : enregistrerQuestionnaire()) textesDits_.push_back(m.enUtf8());
    }
    Avis charger(int k) {
        composerNoms(k);
        questionnaireCourant = k;
        return chargerQuestionnaire(nomNB, nomQ);
    }
    // The question texts in full, in order.
    std::vector<std::string> questionsEntieres() {
        std::vector<std::string> t;
        const Questions* q = &premiereQuestion;
        for (std::int32_t i = 0; i < nbQuestions && q; ++i, q = q->suivante) t.push_back(q->question.enUtf8());
        return t;
    }
    DossierTemporaire d_;
    std::vector<std::string> textesDits_;
};

// "Tout", A (plain texts), B (with Ω and friends), each saved by the program.
class Complements : public AvecDossier {
protected:
    Complements() {
        creer("A", [] {
            ajouterSimple("Quelle est la tension du secteur ?", 3);
            ajouterSimple("Combien de phases ?", 2);
        });
        creer("B", [] {
            ajouterQuestion(1, "R = 10 Ω : quelle est l'intensité sous 230 V ?"_t, "V.bmp", "I = U / R, et √2 ≈ 1,41"_t,
                            {"23 A"_t, "≈ 2,3 A"_t, "230 A"_t});
            ajouterSimple("Une question sans symbole", 2);
            ajouterQuestion(10, "Δt\r\nsur deux lignes, φ en degrés"_t, "V.bmp", " ", {"U ≤ 50 V"_t, "π/2"_t});
        });
    }
};

TEST_F(AvecDossier, UnQuestionnaireDontLesTextesTiennentGardeExactementSesOctetsEtAucunFichierNeVient) {
    creer("A", [] {
        ajouterSimple("Électricité : 230 V ± 10 %, 50 Hz, µF, €"_t, 3);
        ajouterQuestion(11, "Deux lignes\r\net « guillemets »"_t, "V.bmp", "aide"_t, {"a", "b", "c"});
    });
    const std::string attendu = octetsQuestions();
    creer("B", [] { ajouterSimple("Encore une", 2); });
    EXPECT_EQ(textesDits_, std::vector<std::string>{});
    // The question file's bytes are the list's, and the folder holds the
    // earlier program's files alone.
    EXPECT_EQ(lireOctets("dovQ2"), attendu);
    std::vector<std::string> noms;
    for (const auto& [n, o] : fichiers()) noms.push_back(n);
    EXPECT_EQ(noms, (std::vector<std::string>{"Item", "NbItem", "dovNB1", "dovNB2", "dovNB3", "dovQ1", "dovQ2", "dovQ3"}));
    // So after a move, a deletion and a load.
    charger(3);
    EXPECT_EQ(echangerQuestionnaires(3, 2), Avis{});
    EXPECT_EQ(charger(2), Avis{});
    EXPECT_EQ(supprimerQuestionnaire(2), Avis{});
    noms.clear();
    for (const auto& [n, o] : fichiers()) noms.push_back(n);
    EXPECT_EQ(noms, (std::vector<std::string>{"Item", "NbItem", "dovNB1", "dovNB2", "dovQ1", "dovQ2"}));
    for (const std::string& n : systeme::lister("supprimes")) EXPECT_EQ(n.find("dovC"), std::string::npos) << n;
}

TEST_F(Complements, LeFichierDeQuestionsGardeLesRemplacementsEtLeComplementLesTextesEntiers) {
    // The question file: exactly what the earlier program reads, stand-ins
    // in place.
    viderListe();
    ajouterQuestion(1, "R = 10 Ohm : quelle est l'intensit\xE9 sous 230 V ?", "V.bmp", "I = U / R, et racine de 2 ~= 1,41",
                    {"23 A", "~= 2,3 A", "230 A"});
    ajouterSimple("Une question sans symbole", 2);
    ajouterQuestion(10, "Deltat\r\nsur deux lignes, phi en degr\xE9s", "V.bmp", " ", {"U <= 50 V", "pi/2"});
    const std::string attendu = octetsQuestions();
    EXPECT_EQ(lireOctets("dovQ3"), attendu);
    // The complement: each text that differs, whole, with the fingerprint
    // of those very bytes.
    char empreinte[40];
    std::snprintf(empreinte, sizeof empreinte, "%zu %016llx", attendu.size(),
                  static_cast<unsigned long long>(systeme::empreinte(attendu)));
    EXPECT_EQ(lireOctets("dovC3"), std::string("DOV complément 1\n"
                                               "fichier ") +
                                       empreinte +
                                       "\n"
                                       "texte 1 question R = 10 Ω : quelle est l'intensité sous 230 V ?\n"
                                       "texte 1 aide I = U / R, et √2 ≈ 1,41\n"
                                       "texte 1 reponse2 ≈ 2,3 A\n"
                                       "texte 3 question Δt\\nsur deux lignes, φ en degrés\n"
                                       "texte 3 reponse1 U ≤ 50 V\n"
                                       "texte 3 reponse2 π/2\n"
                                       "fin\n");
    EXPECT_FALSE(fs::exists("dovC2"));
    // "Tout" holds A's two questions then B's: B's texts at 3, 4 and 5.
    ASSERT_TRUE(fs::exists("dovC1"));
    complement::Contenu tout;
    Texte pourquoi;
    ASSERT_TRUE(complement::lire(lireOctets("dovC1"), tout, pourquoi)) << pourquoi.enUtf8();
    EXPECT_TRUE(complement::correspond(tout, complement::empreinteDe(lireOctets("dovQ1"))));
    ASSERT_EQ(tout.textes.size(), 6u);
    EXPECT_EQ(tout.textes[0].question, 3);
    EXPECT_EQ(tout.textes[5].question, 5);
    EXPECT_EQ(tout.textes[5].utf8, "π/2");
    // The teacher is told which questionnaire the earlier program shows
    // with stand-ins, once.
    ASSERT_EQ(textesDits_.size(), 1u);
    EXPECT_NE(textesDits_[0].find("« B »"), std::string::npos) << textesDits_[0];
    // Not again: they were already there.
    charger(3);
    EXPECT_EQ(enregistrerQuestionnaire(), Avis{});
    // A questionnaire that gains its first one is named.
    charger(2);
    ajouterSimple("Et ∞ ?"_t, 2);
    const Avis avis = enregistrerQuestionnaire();
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0].enUtf8(), "« A » est enregistré avec tous ses caractères. Certains (comme Ω, π ou √) manquent à "
                                "l'ancien programme Windows : il montrera à leur place une écriture de remplacement "
                                "(« Ohm », « pi », « racine de »).");
}

TEST_F(Complements, LesTextesEntiersReviennentAuChargementEtSontEnregistresDeNouveauALIdentique) {
    const std::string q = lireOctets("dovQ3"), c = lireOctets("dovC3");
    EXPECT_EQ(charger(3), Avis{});
    EXPECT_EQ(questionsEntieres(), (std::vector<std::string>{"R = 10 Ω : quelle est l'intensité sous 230 V ?",
                                                            "Une question sans symbole",
                                                            "Δt\r\r\nsur deux lignes, φ en degrés"}));
    EXPECT_EQ(premiereQuestion.aide.enUtf8(), "I = U / R, et √2 ≈ 1,41");
    EXPECT_EQ(reponse(*premiereQuestion.suivante->suivante, 2)->texte.enUtf8(), "π/2");
    EXPECT_EQ(reponse(premiereQuestion, 1)->texte.enUtf8(), "23 A");
    // Saved again untouched: the same texts, for the question file as now
    // written, and they load the same.
    const std::vector<std::string> entieres = questionsEntieres();
    EXPECT_EQ(enregistrerQuestionnaire(), Avis{});
    EXPECT_EQ(lireOctets("dovC3"), avecEmpreinte(c, lireOctets("dovQ3")));
    EXPECT_NE(lireOctets("dovQ3"), q);
    EXPECT_EQ(charger(3), Avis{});
    EXPECT_EQ(questionsEntieres(), entieres);
    // "Tout" shows them too, at their places.
    EXPECT_EQ(charger(1), Avis{});
    EXPECT_EQ(questionsEntieres()[2], "R = 10 Ω : quelle est l'intensité sous 230 V ?");
    EXPECT_EQ(questionsEntieres()[4], "Δt\r\r\nsur deux lignes, φ en degrés");
}

TEST_F(Complements, LesFichesLuesPourUnExportOntLesTextesEntiers) {
    // What "Exporter…" and "Imprimer (PDF)…" read of a questionnaire not
    // loaded.
    std::vector<FicheQuestion> f = lireFiches("dovNB3", "dovQ3");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].question.enUtf8(), "R = 10 Ω : quelle est l'intensité sous 230 V ?");
    EXPECT_EQ(f[0].aide.enUtf8(), "I = U / R, et √2 ≈ 1,41");
    EXPECT_EQ(f[2].reponses[1].enUtf8(), "π/2");
    EXPECT_EQ(f[1].question.complet(), nullptr);
    // "Tout" likewise.
    f = lireFiches("dovNB1", "dovQ1");
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[4].question.enUtf8(), "Δt\r\r\nsur deux lignes, φ en degrés");
    // A question file changed elsewhere: its own texts.
    std::string q = lireOctets("dovQ3");
    q.replace(q.find("230 A"), 5, "231 A");
    ecrireOctets("dovQ3", q);
    f = lireFiches("dovNB3", "dovQ3");
    EXPECT_EQ(f[0].question.enUtf8(), "R = 10 Ohm : quelle est l'intensité sous 230 V ?");
    EXPECT_EQ(f[0].question.complet(), nullptr);
}

TEST_F(Complements, UnQuestionnaireQuiNAPlusDeSymboleNAPlusDeComplement) {
    charger(3);
    premiereQuestion.question = Texte("R = 10 ohms");
    premiereQuestion.aide = Texte(" ");
    reponse(premiereQuestion, 2)->texte = Texte("2,3 A");
    Questions& trois = *premiereQuestion.suivante->suivante;
    trois.question = Texte("t");
    reponse(trois, 1)->texte = Texte("U");
    reponse(trois, 2)->texte = Texte("pi");
    EXPECT_EQ(enregistrerQuestionnaire(), Avis{});
    EXPECT_FALSE(fs::exists("dovC3"));
    EXPECT_FALSE(fs::exists("dovC1"));
}

TEST_F(Complements, DeplacerEchangeLesComplementsAvecLeursQuestionnaires) {
    const std::string q3 = lireOctets("dovQ3"), c3 = lireOctets("dovC3"), q2 = lireOctets("dovQ2");
    charger(3);
    EXPECT_EQ(echangerQuestionnaires(3, 2), Avis{});
    EXPECT_EQ(lireOctets("dovQ2"), q3);
    EXPECT_EQ(lireOctets("dovC2"), c3);
    EXPECT_EQ(lireOctets("dovQ3"), q2);
    EXPECT_FALSE(fs::exists("dovC3"));
    EXPECT_EQ(charger(2), Avis{});
    EXPECT_EQ(questionsEntieres()[0], "R = 10 Ω : quelle est l'intensité sous 230 V ?");
    // And back.
    EXPECT_EQ(echangerQuestionnaires(2, 3), Avis{});
    EXPECT_EQ(lireOctets("dovC3"), c3);
    EXPECT_FALSE(fs::exists("dovC2"));
}

TEST_F(Complements, SupprimerRangeLeComplementEtLeRetourLeRameneAvecSesTextes) {
    // A third questionnaire after B, so that B's deletion renumbers it.
    creer("C", [] { ajouterQuestion(1, "ε = 0,01"_t, "V.bmp", " ", {"oui", "non"}); });
    const std::string c4 = lireOctets("dovC4");
    const std::string q3 = lireOctets("dovQ3"), c3 = lireOctets("dovC3"), nb3 = lireOctets("dovNB3");
    charger(3);
    bool fait = false;
    EXPECT_EQ(supprimerQuestionnaire(3, &fait), Avis{});
    ASSERT_TRUE(fait);
    // C's complement follows it to number 3; none is left at 4.
    EXPECT_EQ(lireOctets("dovC3"), c4);
    EXPECT_FALSE(fs::exists("dovC4"));
    std::map<std::string, std::string> ranges;
    for (const std::string& n : systeme::lister("supprimes")) ranges[n.substr(n.rfind(' ') + 1)] = lireOctets("supprimes/" + n);
    EXPECT_EQ(ranges["dovQ"], q3);
    EXPECT_EQ(ranges["dovC"], c3);
    EXPECT_EQ(ranges["dovNB"], nb3);
    // "Tout" now has C's text only, after A's two questions.
    complement::Contenu tout;
    Texte pourquoi;
    ASSERT_TRUE(complement::lire(lireOctets("dovC1"), tout, pourquoi));
    ASSERT_EQ(tout.textes.size(), 1u);
    EXPECT_EQ(tout.textes[0].question, 3);

    // README's way back: a new questionnaire saved at number k, its three
    // files replaced by those kept, then saved again.
    creer("B de retour", [] { ajouterSimple("provisoire", 2); });
    ASSERT_EQ(nbQuestionnaires, 4);
    ecrireOctets("dovNB4", ranges["dovNB"]);
    ecrireOctets("dovQ4", ranges["dovQ"]);
    ecrireOctets("dovC4", ranges["dovC"]);
    EXPECT_EQ(charger(4), Avis{});
    EXPECT_EQ(questionsEntieres()[0], "R = 10 Ω : quelle est l'intensité sous 230 V ?");
    // Its stand-ins were said when they were first written.
    EXPECT_EQ(enregistrerQuestionnaire(), Avis{});
    EXPECT_EQ(lireOctets("dovC4"), avecEmpreinte(c3, lireOctets("dovQ4")));
}

TEST_F(Complements, UnFichierDeQuestionsChangeAilleursGardeSesTextesEtLEnseignantLeSaitUneFois) {
    // The earlier program changed one answer of B.
    std::string q = lireOctets("dovQ3");
    const std::size_t p = q.find("230 A");
    ASSERT_NE(p, std::string::npos);
    q.replace(p, 5, "231 A");
    ecrireOctets("dovQ3", q);
    const Avis avis = charger(3);
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_NE(avis[0].enUtf8().find("a été changé par un autre programme"), std::string::npos) << avis[0].enUtf8();
    // The question file's own texts, stand-ins and all, on every question.
    EXPECT_EQ(questionsEntieres()[0], "R = 10 Ohm : quelle est l'intensité sous 230 V ?");
    EXPECT_EQ(premiereQuestion.question.complet(), nullptr);
    EXPECT_EQ(reponse(premiereQuestion, 3)->texte.enUtf8(), "231 A");
    // Said once in a run.
    EXPECT_EQ(charger(3), Avis{});
    // Never said to a pupil.
    complement::oublierMessages();
    editionDeverrouillee = false;
    EXPECT_EQ(charger(3), Avis{});
    EXPECT_EQ(questionsEntieres()[0], "R = 10 Ohm : quelle est l'intensité sous 230 V ?");
    // "Tout" takes B's own texts too, and keeps A's place.
    editionDeverrouillee = true;
    EXPECT_EQ(reconstruireTout(), Avis{});
    EXPECT_EQ(charger(1), Avis{});
    EXPECT_EQ(questionsEntieres()[2], "R = 10 Ohm : quelle est l'intensité sous 230 V ?");
}

TEST_F(Complements, UnTitreGardeTousSesCaracteresEtItemSesRemplacements) {
    creer("Loi d'Ohm : R en Ω, φ en °"_t, [] { ajouterSimple("Une question", 2); });
    EXPECT_EQ(lireOctets("Item"), std::string("Tout\0A\0B\0Loi d'Ohm : R en Ohm, phi en \xB0\0", 40));
    EXPECT_EQ(lireOctets("ItemC"), "DOV complément 1\ntitre 4 Loi d'Ohm : R en Ω, φ en °\nfin\n");
    CatalogueDisque c = lireCatalogueDisque();
    ASSERT_EQ(c.titres.size(), 3u);
    EXPECT_EQ(c.titres[2].enUtf8(), "Loi d'Ohm : R en Ω, φ en °");
    // Moved, the title keeps its characters at its new place.
    charger(4);
    EXPECT_EQ(echangerQuestionnaires(4, 3), Avis{});
    EXPECT_EQ(lireOctets("ItemC"), "DOV complément 1\ntitre 3 Loi d'Ohm : R en Ω, φ en °\nfin\n");
    c = lireCatalogueDisque();
    EXPECT_EQ(c.titres[1].enUtf8(), "Loi d'Ohm : R en Ω, φ en °");
    EXPECT_EQ(c.titres[2], "B");
    // The earlier program moved them back: each title is what "Item" says.
    ecrireOctets("Item", std::string("Tout\0A\0B\0Loi d'Ohm : R en Ohm, phi en \xB0\0", 40));
    c = lireCatalogueDisque();
    EXPECT_EQ(c.titres[1], "B");
    EXPECT_EQ(c.titres[2].enUtf8(), "Loi d'Ohm : R en Ohm, phi en °");
    EXPECT_EQ(c.titres[2].complet(), nullptr);
}

TEST_F(Complements, UnComplementLaisseSousLeNumeroDUnNouveauQuestionnaireEstRangeEtJamaisRepris) {
    // The earlier program deleted entry 4, leaving its files (ours among
    // them) under a number the next new questionnaire takes.
    complement::Contenu vieux;
    vieux.reglages = {"melanger oui"};
    vieux.aFichier = true;
    vieux.textes = {{1, complement::Champ::Question, "Ω"}};
    ecrireOctets("dovC4", complement::ecrire(vieux));
    creer("C", [] { ajouterSimple("Sans symbole", 2); });
    EXPECT_FALSE(fs::exists("dovC4"));
    std::vector<fs::path> ranges;
    for (const auto& e : fs::directory_iterator("supprimes")) ranges.push_back(e.path());
    ASSERT_EQ(ranges.size(), 1u);
    const std::u8string nom = ranges[0].filename().u8string();
    EXPECT_NE(std::string(nom.begin(), nom.end()).find("trouvé sous dovC4"), std::string::npos);
    EXPECT_EQ(lireOctets(ranges[0]), complement::ecrire(vieux));
}

struct Hostile {
    const char* nom;
    // Makes dovC3 (the folder holds "Tout", A and B, B loaded nowhere).
    void (*faire)();
    // Part of the teacher's message.
    const char* dit;
    // A save can then write the complement in its place.
    bool enregistrable = true;
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.nom; }

std::string complementDe3() { return lireOctets("dovC3"); }

const Hostile kHostiles[] = {
    {"coupe_avant_sa_fin",
     [] {
         const std::string c = complementDe3();
         ecrireOctets("dovC3", c.substr(0, c.size() - 4));
     },
     "est abîmé (il est coupé)"},
    {"coupe_au_milieu",
     [] {
         const std::string c = complementDe3();
         ecrireOctets("dovC3", c.substr(0, c.size() / 2));
     },
     "est abîmé"},
    {"pas_de_l_utf8",
     [] {
         std::string c = complementDe3();
         c[c.find("Ω")] = '\xFF';
         ecrireOctets("dovC3", c);
     },
     "n'est pas en UTF-8"},
    {"octets_au_hasard", [] { ecrireOctets("dovC3", std::string("\x01\x02 DOV\n\x00\x00fin\n", 13)); }, "est abîmé"},
    {"vide", [] { ecrireOctets("dovC3", ""); }, "est abîmé"},
    {"empreinte_qui_ment",
     [] {
         // The fingerprint of B's file, with texts for other questions.
         const std::string q = lireOctets("dovQ3");
         complement::Contenu c;
         c.aFichier = true;
         c.taille = q.size();
         c.empreinte = systeme::empreinte(q);
         c.textes = {{2, complement::Champ::Question, "Une question sans symbole mais autre"}};
         ecrireOctets("dovC3", complement::ecrire(c));
     },
     "ne correspond pas aux questions"},
    {"texte_d_une_reponse_absente",
     [] {
         const std::string q = lireOctets("dovQ3");
         complement::Contenu c;
         c.aFichier = true;
         c.taille = q.size();
         c.empreinte = systeme::empreinte(q);
         c.textes = {{1, complement::Champ::Question, "R = 10 Ω : quelle est l'intensité sous 230 V ?"},
                     {1, complement::Champ::Reponse5, "≈"}};
         ecrireOctets("dovC3", complement::ecrire(c));
     },
     "ne correspond pas aux questions"},
    {"question_au_dela_de_la_fin",
     [] {
         std::string c = complementDe3();
         c.insert(c.find("fin\n"), "texte 99 question Ω\n");
         ecrireOctets("dovC3", c);
     },
     "ne correspond pas aux questions"},
    {"celui_d_un_autre_questionnaire",
     [] {
         // A's question file with B's complement: the fingerprint is B's.
         ecrireOctets("dovC2", complementDe3());
         fs::remove("dovC3");
         fs::copy_file("dovC2", "dovC3");
         const std::string a = lireOctets("dovQ2");
         ecrireOctets("dovQ3", a);
         ecrireOctets("dovNB3", lireOctets("dovNB2"));
     },
     "a été changé par un autre programme"},
    {"enorme",
     [] {
         std::string c = complementDe3();
         ecrireOctets("dovC3", c);
         fs::resize_file("dovC3", (std::uintmax_t{64} << 20) + 1);
     },
     "Mo"},
    {"dossier",
     [] {
         fs::remove("dovC3");
         fs::create_directory("dovC3");
     },
     "dovC3", false},
#ifndef _WIN32
    {"tube_nomme",
     [] {
         fs::remove("dovC3");
         ASSERT_EQ(::mkfifo("dovC3", 0600), 0);
     },
     "dovC3"},
    {"lien_vers_celui_d_un_autre",
     [] {
         // A link to A's complement (made for the occasion): its
         // fingerprint is A's.
         ecrireOctets("dovC2", complementDe3());
         std::string c = lireOctets("dovC2");
         const std::string a = lireOctets("dovQ2");
         char e[40];
         std::snprintf(e, sizeof e, "fichier %zu %016llx", a.size(), static_cast<unsigned long long>(systeme::empreinte(a)));
         c.replace(c.find("fichier"), c.find('\n', c.find("fichier")) - c.find("fichier"), e);
         ecrireOctets("dovC2", c);
         fs::remove("dovC3");
         fs::create_symlink("dovC2", "dovC3");
     },
     "dovC3"},
#endif
};

class ComplementsHostiles : public Complements, public ::testing::WithParamInterface<Hostile> {};

TEST_P(ComplementsHostiles, LesQuestionsGardentLeursPropresTextesEtLEnseignantLeSait) {
    ASSERT_NO_FATAL_FAILURE(GetParam().faire());
    const std::string q = lireOctets("dovQ3");
    const Avis avis = charger(3);
    // Whatever the complement, the list is the question file's, as if no
    // complement were there; never a text on another question.
    const std::vector<FicheQuestion> duFichier = lireFiches(nomNB, nomQ);
    ASSERT_GT(nbQuestions, 0);
    ASSERT_EQ(static_cast<std::size_t>(nbQuestions), duFichier.size());
    const Questions* r = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions; ++i, r = r->suivante) {
        const FicheQuestion& f = duFichier[static_cast<std::size_t>(i)];
        EXPECT_EQ(r->question, f.question) << i;
        EXPECT_EQ(r->aide, f.aide) << i;
        int j = 0;
        for (const Reponses* a = r->reponses; a; a = a->suivante, ++j) EXPECT_EQ(a->texte, f.reponses[static_cast<std::size_t>(j)]) << i;
    }
    EXPECT_EQ(lireOctets("dovQ3"), q);
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_NE(avis[0].enUtf8().find(GetParam().dit), std::string::npos) << avis[0].enUtf8();
    // A save then writes a sound complement again (or none); a folder in
    // its place stops it, and the message says which file.
    const Avis enregistrement = enregistrerQuestionnaire();
    if (!GetParam().enregistrable) {
        ASSERT_EQ(enregistrement.size(), 1u);
        EXPECT_NE(enregistrement[0].enUtf8().find("dovC3"), std::string::npos) << enregistrement[0].enUtf8();
        return;
    }
    EXPECT_EQ(enregistrement, Avis{});
    if (systeme::genre("dovC3") == systeme::Genre::Ordinaire) {
        complement::Contenu c;
        Texte pourquoi;
        EXPECT_TRUE(complement::lire(lireOctets("dovC3"), c, pourquoi)) << pourquoi.enUtf8();
    }
}

INSTANTIATE_TEST_SUITE_P(Fichiers, ComplementsHostiles, ::testing::ValuesIn(kHostiles),
                         [](const ::testing::TestParamInfo<Hostile>& i) { return std::string(i.param.nom); });

TEST(ComplementFormat, LesTextesSontEchappesEtRelusALIdentique) {
    complement::Contenu c;
    c.reglages = {"melanger oui", "un \\ et un saut\nde ligne"};
    c.aFichier = true;
    c.taille = 123;
    c.empreinte = 0x0123456789abcdefULL;
    c.textes = {{1, complement::Champ::Question, "a\\b\nc\td\x7F" "e Ω"},
                {1, complement::Champ::Reponse5, "≤"},
                {100000, complement::Champ::Aide, ""}};
    const std::string o = complement::ecrire(c);
    EXPECT_EQ(o, "DOV complément 1\n"
                 "reglage melanger oui\n"
                 "reglage un \\\\ et un saut\\nde ligne\n"
                 "fichier 123 0123456789abcdef\n"
                 "texte 1 question a\\\\b\\nc\\x09d\\x7Fe Ω\n"
                 "texte 1 reponse5 ≤\n"
                 "texte 100000 aide \n"
                 "fin\n");
    complement::Contenu relu;
    Texte pourquoi;
    ASSERT_TRUE(complement::lire(o, relu, pourquoi)) << pourquoi.enUtf8();
    EXPECT_EQ(relu, c);
    // A later version's line is skipped.
    std::string plus = o;
    plus.insert(plus.find("fin\n"), "drapeau 1 ordre-fixe\n");
    ASSERT_TRUE(complement::lire(plus, relu, pourquoi));
    EXPECT_EQ(relu, c);
}

TEST(ComplementFormat, CeQuiNEstPasUnComplementEstRefuse) {
    const std::string bon = "DOV complément 1\nfichier 3 0000000000000001\ntexte 1 question Ω\nfin\n";
    complement::Contenu c;
    Texte pourquoi;
    ASSERT_TRUE(complement::lire(bon, c, pourquoi));
    const char* mauvais[] = {
        "DOV complément 2\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 1 question Ω\nfin\nencore\n",
        "DOV complément 1\ntexte 1 question Ω\nfin\n",
        "DOV complément 1\nfichier 3 000000000000001\nfin\n",
        "DOV complément 1\nfichier 03 0000000000000001\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\nfichier 3 0000000000000001\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 0 question Ω\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 100001 question Ω\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 1 image Ω\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 2 question a\ntexte 1 question b\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 1 aide a\ntexte 1 aide b\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 1 question a\\x00\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 1 question a\\x0D\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 1 question a\\q\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 1 question a\\\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\ntexte 1 question a\rb\nfin\n",
        "DOV complément 1\nfichier 3 0000000000000001\nreglage x\nfin\n",
        "DOV complément 1\nfin",
        "DOV complément 1\nfin \n",
    };
    for (const char* m : mauvais) {
        EXPECT_FALSE(complement::lire(m, c, pourquoi)) << m;
        EXPECT_FALSE(pourquoi.empty());
        EXPECT_EQ(c, complement::Contenu{});
    }
}

}  // namespace
}  // namespace dov::essais
