#pragma once
// A table of texts in rows and columns, read-only, sorted by any column
// with a click on its header.
#include <vector>

#include "vcl/controles.h"

namespace vcl {

class TGrille : public TWinControl {
public:
    explicit TGrille(TWinControl* parent);
    ~TGrille() override;

    void setColonnes(const std::vector<Texte>& titres);
    int ColCount() const { return static_cast<int>(colonnes_.size()); }
    const Texte& titreColonne(int colonne) const;
    void setLargeurColonne(int colonne, int largeur);
    // Each column as wide as its title and its cells need, at most
    // largeurMax pixels.
    void ajusterColonnes(int largeurMax = 320);

    // The rows, in the order given; they show sorted as last asked (in the
    // order given when no sort was asked). A row shorter than the columns
    // has empty cells.
    void setLignes(std::vector<std::vector<Texte>> lignes);
    int RowCount() const { return static_cast<int>(lignes_.size()); }
    // A cell as shown: its column, its row in the order shown.
    const Texte& Cells(int colonne, int ligne) const;
    // Which row, in the order given, shows at this place.
    int ligneDonnee(int ligne) const;
    // Rows (in the order given) drawn in red and bold, to catch the eye;
    // what marks them must also be said in a cell, for screen readers.
    void setMarques(std::vector<bool> marques);
    bool marquee(int ligne) const;  // in the order shown
    // Cells that are numbers are aligned on the right.
    static bool estNombre(const Texte& cellule);

    // Sorts by the column: cells that are numbers ("12", "7,5", "58 %") by
    // value and before the others, the others in French alphabetical order,
    // upper and lower case alike; rows that compare equal keep their order.
    void trierPar(int colonne, bool croissant);
    int colonneTri() const { return tri_; }  // -1: as given
    bool triCroissant() const { return croissant_; }
    // A user's click on a column header: sorts by it, ascending, then the
    // other way at the next click.
    void cliquerEntete(int colonne);

protected:
    void appliquerZoom() override;

private:
    class Modele;
    void trier();
    std::vector<Texte> colonnes_;
    std::vector<std::vector<Texte>> lignes_;
    std::vector<int> ordre_;
    std::vector<bool> marques_;
    int tri_ = -1;
    bool croissant_ = true;
    Modele* modele_;
};

}  // namespace vcl
