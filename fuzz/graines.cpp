// Writes the seed corpora of the fuzz targets from golden bytes: the files of
// the old catalogue in tests/data, the byte examples of the file formats, and
// questionnaires saved by the library itself. Each seed is named by a hash of
// its bytes, so running this again adds nothing new.
//
//   dov_graines DOSSIER   writes DOSSIER/chargeur, compte, catalogue, traduction,
//                         bmp, resultats, complement
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmaps.h"
#include "invariants.h"
#include "invariants_complement.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/questions.h"

namespace fs = std::filesystem;
using dov::fuzz::assembler;

namespace {

std::string donnee(const char* nom) {
    const fs::path p = fs::path(DOV_DONNEES) / "ancien_catalogue" / nom;
    const std::string s = dov::fuzz::lireFichier(p.string().c_str());
    if (s.empty()) {
        std::fprintf(stderr, "dov_graines : %s manque ou est vide\n", p.string().c_str());
        std::exit(1);
    }
    return s;
}

std::string nul(std::initializer_list<const char*> champs) {
    std::string s;
    for (const char* c : champs) s += std::string(c) + '\0';
    return s;
}

// The bytes that the library saves for these questions.
std::string sauve(const std::vector<std::vector<std::string>>& questions) {
    dov::viderListe();
    for (const auto& q : questions) {
        std::vector<dov::Texte> r(q.begin() + 2, q.end());
        dov::ajouterQuestion(std::stoi(q[0]), dov::Texte(q[1]), "V.bmp", " ", r);
    }
    std::string s = dov::octetsQuestions();
    dov::viderListe();
    return s;
}

void ecrire(const fs::path& dossier, const std::string& octets) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : octets) h = (h ^ c) * 1099511628211ull;
    char nom[32];
    std::snprintf(nom, sizeof nom, "graine-%016llx", static_cast<unsigned long long>(h));
    fs::create_directories(dossier);
    if (!dov::fuzz::ecrireFichier((dossier / nom).string().c_str(), octets)) {
        std::fprintf(stderr, "dov_graines : %s n'a pas pu être écrit\n", (dossier / nom).string().c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage : dov_graines DOSSIER\n");
        return 2;
    }
    const fs::path sortie = argv[1];

    // The example of the question file's format: lines A and B, answers 1
    // and 2, the second right.
    const std::string ab = std::string("A\r\r\nB\0" "2\0" "10\0" "V.bmp\0" " \0" "1\0" "2\0", 23);
    const std::string varie = sauve({
        {"1", "Trois réponses\r\nsur deux lignes", "a", "b", "c"},
        {"10100", "Cinq", "1", "2", "3", "4", "5"},
        {"1000", "Quatre \x80\x9C\xFF", "w", "x", "y", "z"},
        {"0", "", "", ""},
    });
    const std::vector<std::string> fichiersQ = {donnee("dovQ1"), donnee("dovQ2"), donnee("dovQ3"), ab, varie};

    // The loader: a count file and a question file.
    const fs::path chargeur = sortie / "chargeur";
    ecrire(chargeur, assembler(donnee("dovNB1"), donnee("dovQ1")));
    ecrire(chargeur, assembler(donnee("dovNB2"), donnee("dovQ2")));
    ecrire(chargeur, assembler(donnee("dovNB3"), donnee("dovQ3")));
    ecrire(chargeur, assembler(nul({"1"}), ab));
    ecrire(chargeur, assembler(nul({"4"}), varie));
    ecrire(chargeur, assembler(nul({"0"}), ""));
    ecrire(chargeur, assembler("", donnee("dovQ2"), false));
    ecrire(chargeur, assembler(nul({"2147483647"}), donnee("dovQ1")));
    ecrire(chargeur, assembler(nul({"-3"}), donnee("dovQ1")));
    ecrire(chargeur, assembler(nul({"9"}), varie.substr(0, varie.size() / 2)));
    ecrire(chargeur, assembler(nul({"2"}), ab + '\x1A' + ab));
    ecrire(chargeur, assembler(nul({"3"}), std::string(40, '\0')));
    ecrire(chargeur, assembler(nul({"1"}), nul({"Q", "5", "11111", "V.bmp", "aide\n", "r1", "r2", "r3"})));

    // The count file alone.
    const fs::path compte = sortie / "compte";
    for (const std::string& c : {donnee("dovNB1"), nul({"0"}), nul({"12"}), nul({"-1"}), nul({"2147483647"}),
                                 nul({"2147483648"}), nul({"-2147483649"}), nul({"99999999999999999999"}),
                                 nul({" \t\n+7"}), std::string("\r\n4\r\0", 5), std::string("1\x1A" "2\0", 4),
                                 std::string("abc"), std::string(), std::string("--5\0", 4), std::string("3")})
        ecrire(compte, c);

    // The catalogue: "NbItem" and "Item".
    const fs::path catalogue = sortie / "catalogue";
    std::string quaranteNeuf = nul({"Tout"}), cinquante = nul({"Tout"});
    for (int i = 2; i <= 50; ++i) {
        const std::string t = "Titre " + std::to_string(i);
        if (i <= 49) quaranteNeuf += t + '\0';
        cinquante += t + '\0';
    }
    ecrire(catalogue, assembler(donnee("NbItem"), donnee("Item")));
    ecrire(catalogue, assembler(nul({"3"}), nul({"ignoré", "A & B", "C"})));
    ecrire(catalogue, assembler(nul({"3"}), nul({"Tout", "seul"})));
    ecrire(catalogue, assembler(nul({"2"}), ""));
    ecrire(catalogue, assembler(nul({"49"}), quaranteNeuf));
    ecrire(catalogue, assembler(nul({"50"}), cinquante));
    ecrire(catalogue, assembler(nul({"2147483647"}), quaranteNeuf));
    ecrire(catalogue, assembler(nul({"-4"}), nul({"Tout", "A"})));
    ecrire(catalogue, assembler("", nul({"Tout", "A"}), false));
    ecrire(catalogue, assembler(nul({"2"}), "Tout" + std::string(1, '\0') + std::string(255, 'x') + '\0'));
    std::string octetsTitre = nul({"Tout"});
    for (int b = 1; b < 256; ++b) octetsTitre += static_cast<char>(b);
    ecrire(catalogue, assembler(nul({"2"}), octetsTitre + '\0'));

    // A whole folder: the old catalogue, then the same with what an
    // interrupted operation leaves, and with hostile files in places.
    const fs::path dossier = sortie / "dossier";
    using dov::fuzz::FichierDossier;
    std::vector<FichierDossier> ancien;
    const char* const donnees[] = {"NbItem", "Item", "dovNB1", "dovQ1", "dovNB2", "dovQ2", "dovNB3", "dovQ3"};
    for (int i = 0; i < 8; ++i) ancien.push_back({i, 0, donnee(donnees[i])});
    ecrire(dossier, dov::fuzz::enEntreeDossier(ancien));
    {
        std::vector<FichierDossier> f = ancien;
        f.push_back({12, 0, ab});
        f.push_back({13, 0, donnee("dovQ2")});
        f.push_back({10, 0, "DOV journal 1\nR 646f765132 646f7651322e646f762d312d3031323334353637383961622e6e - 0\nfin 0\n"});
        ecrire(dossier, dov::fuzz::enEntreeDossier(f));
    }
    for (int genre : {1, 2, 3}) {
        std::vector<FichierDossier> f = ancien;
        f.push_back({5, genre, ""});
        ecrire(dossier, dov::fuzz::enEntreeDossier(f));
    }
    {
        std::vector<FichierDossier> f = ancien;
        f.push_back({14, 0, "un fichier à la place du dossier"});
        f.push_back({6, 0, nul({"2147483647"})});
        ecrire(dossier, dov::fuzz::enEntreeDossier(f));
    }

    // The translation: the bytes of every file above as they are on disk.
    const fs::path traduction = sortie / "traduction";
    for (const std::string& q : fichiersQ) ecrire(traduction, q);
    ecrire(traduction, donnee("Item"));
    ecrire(traduction, std::string("a\r\nb\r\r\nc\rd\n"));
    ecrire(traduction, std::string("12\0-3\0 +7\0" "2147483648\0" "x\0", 21));
    ecrire(traduction, std::string("avant\x1A" "apres\r\n", 14));
    std::string tous;
    for (int b = 0; b < 256; ++b) tous += static_cast<char>(b);
    ecrire(traduction, tous);

    // Bitmaps: every variant the reader takes, at sizes where rows need
    // padding and runs and literal groups mix, and RLE streams with each
    // escape that leaves pixels unpainted.
    namespace bitmaps = dov::fuzz::bitmaps;
    const fs::path bmp = sortie / "bmp";
    for (const bitmaps::Variante& v : bitmaps::kVariantes)
        for (const auto& [l, h] : {std::pair{1, 1}, {5, 3}, {17, 9}}) ecrire(bmp, bitmaps::fichier(v, bitmaps::motif(l, h)));
    const std::vector<std::uint32_t> palette = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const std::string flux[] = {
        std::string("\x02\x01\0\x02\x03\x01\x03\x02\0\0\x04\x03\0\x01", 14),  // delta, end of line
        std::string("\x05\x01\0\x01", 4),                                          // early end of picture
        std::string("\x05\x01\0\x03\x01\x02\x03\0\x05", 9),                      // cut inside a code
        std::string("\0\x03\x12\x30\0\0\x07\x21\0\x01", 10),                      // literal group, padded
    };
    for (const std::string& f : flux) {
        ecrire(bmp, bitmaps::assembler({"RLE8", 8, bitmaps::Entete::Info40, bitmaps::kRle8}, 8, 4, palette, f));
        ecrire(bmp, bitmaps::assembler({"RLE4", 4, bitmaps::Entete::Info40, bitmaps::kRle4}, 8, 4, palette, f));
    }

    // Complements of the fixed questionnaire: sound ones (each text on its
    // place), one with a text on a field that does not hold its stand-ins,
    // one for another question file, settings alone, and damaged ones.
    const fs::path complement = sortie / "complement";
    using dov::complement::Champ;
    using dov::complement::TexteComplet;
    const std::string bon = dov::fuzz::complementDesQuestions({
        {1, Champ::Question, "R = 10 \u03A9 ; U \u2264 50 V"},
        {1, Champ::Aide, "\u221A2 \u2248 1,41"},
        {1, Champ::Reponse1, "\u03C0"},
        {1, Champ::Reponse2, "\u4E2D"},
        {2, Champ::Question, "\u0394t\nsur deux lignes"},
        {2, Champ::Reponse2, "\u03BB \u2192 \u221E"},
        {3, Champ::Reponse5, "\U0001F600"},
    });
    ecrire(complement, bon);
    ecrire(complement, dov::fuzz::complementDesQuestions({{1, Champ::Reponse1, "\u03C0"}}));
    ecrire(complement, dov::fuzz::complementDesQuestions({{3, Champ::Question, "\u03C0"}}));
    ecrire(complement, dov::fuzz::complementDesQuestions({{3, Champ::Reponse5, "\u00A7"}}));
    ecrire(complement, dov::fuzz::complementDesQuestions({}));
    std::string ailleurs = bon;
    ailleurs[ailleurs.find("fichier ") + 8] = '9';
    ecrire(complement, ailleurs);
    ecrire(complement, "DOV compl\xC3\xA9ment 1\nreglage melanger oui\nreglage questions 10\nfin\n");
    ecrire(complement, bon.substr(0, bon.size() - 4));
    ecrire(complement, bon.substr(0, bon.size() / 2));
    ecrire(complement, bon + "fin\n");
    std::string plus = bon;
    plus.insert(plus.find("texte 3"), "drapeau 2 ordre-fixe\ntexte 2 reponse1 \\x01\\\\\n");
    ecrire(complement, plus);
    ecrire(complement, "");
    // The same target reads its input as "ItemC" too: titles.
    ecrire(complement, "DOV compl\xC3\xA9ment 1\ntitre 2 R en \u03A9\ntitre 3 \u03C0\ntitre 4 \u4E2D\nfin\n");
    ecrire(complement, "DOV compl\xC3\xA9ment 1\ntitre 3 \u03C0\ntitre 2 R en Ohm !\ntitre 9 x\nfin\n");

    // The pupils' results files: the folder of several pupils' files.
    const fs::path resultats = sortie / "resultats";
    for (const auto& e : fs::directory_iterator(fs::path(DOV_DONNEES) / "resultats"))
        ecrire(resultats, dov::fuzz::lireFichier(e.path().string().c_str()));
    return 0;
}
