// Texts with characters Windows-1252 lacks (Ω, √, ≤) go out whole in every
// format and come back whole: Moodle XML, GIFT, the paper version.
#include "outils_echange.h"

#include <cstdio>
#include <memory>

namespace dov::essais {
namespace {

echange::QuestionnaireExporte deLaLoiDOhm() {
    echange::QuestionnaireExporte q{"Loi d'Ohm : R en Ω"_t, {}};
    // The key 10 makes the second answer right: 230 V / 10 Ω = 23 A. The text also carries a CR
    // LF, which has to survive the round trip.
    q.questions.push_back(FicheQuestion{3, 10, "R = 10 Ω et U = 230 V : que vaut I ?\r\n(√2 ≈ 1,41)"_t, "V.bmp",
                                        "I = U / R ; U ≤ 50 V est la très basse tension."_t,
                                        {"2,3 A"_t, "23 A"_t, "λ → ∞"_t}});
    q.questions.push_back(FicheQuestion{2, 1, "Δt = 2 s, φ = π/2 : vrai ?"_t, "V.bmp", " ", {"≠ 0"_t, "ε"_t}});
    return q;
}

TEST(SymbolesEchanges, LesFormatsEcriventChaqueCaractereEtLesRendentALImport) {
    const echange::QuestionnaireExporte q = deLaLoiDOhm();
    for (const echange::Format format : {echange::Format::MoodleXml, echange::Format::Gift}) {
        SCOPED_TRACE(format == echange::Format::Gift ? "GIFT" : "Moodle XML");
        // The picture reader answers nullopt for any name, so the export runs without picture
        // data; the texts are what counts here.
        const echange::Exportation e = echange::exporter(format, {q}, [](const Texte&) { return std::nullopt; });
        // The search is on the raw UTF-8 bytes, so a symbol written as an entity or an escape
        // would not be found.
        for (const char* t : {"10 Ω et U", "√2 ≈ 1,41", "U ≤ 50 V", "λ → ∞", "Δt", "φ", "π/2", "≠ 0", "R en Ω"})
            EXPECT_NE(e.octets.find(t), std::string::npos) << t << "\n" << e.octets;
        EXPECT_EQ(e.octets.find("10 Ohm"), std::string::npos);
        // The import is given bytes and a name, and the name's extension follows the format just
        // written.
        const echange::Importation i =
            echange::importerFichier(e.octets, format == echange::Format::Gift ? "loi.gift" : "loi.xml");
        ASSERT_EQ(i.questionnaires.size(), 1u);
        const auto& lu = i.questionnaires[0];
        ASSERT_EQ(lu.questions.size(), 2u);
        // These compare the texts with their symbols, while octets() further down gives the
        // one-byte form, where Ω has become "Ohm", √ "racine de " and ≈ "~=".
        EXPECT_EQ(lu.questions[0].fiche.question, q.questions[0].question);
        EXPECT_EQ(lu.questions[0].fiche.reponses, q.questions[0].reponses);
        EXPECT_EQ(lu.questions[1].fiche.question, q.questions[1].question);
        EXPECT_EQ(lu.questions[1].fiche.reponses, q.questions[1].reponses);
        EXPECT_EQ(lu.questions[0].fiche.aide, q.questions[0].aide);
        // What the question files will hold: the stand-ins.
        EXPECT_EQ(lu.questions[0].fiche.question.octets(), "R = 10 Ohm et U = 230 V : que vaut I ?\r\n(racine de 2 ~= 1,41)");
    }
}

TEST(SymbolesEchanges, LaVersionPapierMontreLesSymboles) {
    SANS_POPPLER_SOUS_WINDOWS();
    DossierTemporaire d;
    ASSERT_FALSE(sortieDe("pdftotext -v 2>&1; echo").empty());
    Avis avis;
    const std::string pdf = echange::imprimerPdf(deLaLoiDOhm(), [](const Texte&) { return std::nullopt; }, avis);
    // The name is relative, so the poppler commands below must run in the directory this writes
    // to.
    ecrireOctets("loi.pdf", pdf);
    const std::string texte = sortieDe("pdftotext loi.pdf -");
    for (const char* t : {"Loi d'Ohm : R en Ω", "R = 10 Ω", "√2 ≈ 1,41", "λ → ∞", "Δt = 2 s, φ = π/2", "≠ 0", "ε"})
        EXPECT_NE(texte.find(t), std::string::npos) << t << "\n" << texte;
    EXPECT_EQ(texte.find("Ohm et"), std::string::npos);
    // Every glyph drawn from a font that has it: no box for a missing one.
    const std::string polices = sortieDe("pdffonts loi.pdf");
    // pdffonts lists the fonts the PDF uses.
    EXPECT_NE(polices.find("DejaVu"), std::string::npos) << polices;
}

}  // namespace
}  // namespace dov::essais
