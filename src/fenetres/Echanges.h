#pragma once
// Questionnaires in and out: the Edition menu's "Exporter…", "Importer…" and
// "Imprimer (PDF)…", and the same commands on the command line.
#include <optional>

namespace fenetres {

class TForm1;

// Appends a separator and the three entries at the end of the Edition menu
// (Exporter1, Importer1, ImprimerPDF1).
void ajouterMenuEchanges(TForm1& f);

// "dov3 --exporter FORMAT NUMERO|tout FICHIER", "dov3 --importer FICHIER",
// "dov3 --imprimer NUMERO FICHIER.pdf", in the working folder, after the
// access code typed on the terminal. The exit code, or nullopt when the
// command line holds none of them.
std::optional<int> commandeEchanges(int argc, char** argv);

// The three commands of the menu.
void Exporter1Click(TForm1& f);
void Importer1Click(TForm1& f);
void ImprimerPDF1Click(TForm1& f);

}  // namespace fenetres
