/*
 * Shows rows of texts in a Qt table view and sorts them without ever moving the rows themselves.
 * The rows stay in the order given, and a separate list of indices, rebuilt by trier, says which
 * one shows at each place. The model holds no data: it answers the view by asking the grid, which
 * goes through that list. Marks are stored against the given order, so they follow their rows when
 * the sort changes. A change of titles, rows, marks or sort ends with a model reset, which makes
 * the view read everything again.
 */
#include "vcl/grille.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QCollator>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>

#include "vcl/passerelle.h"

namespace vcl {

namespace {

// Cells and titreColonne return references, so they need an empty text that outlives the call.
const Texte kVide;

// "12", "-3", "7,5", "0.25", "58 %": the value; nothing for any other text.
std::optional<double> nombreDe(const Texte& t) {
    // For "58 %", the percent sign and then the space before it are dropped, and "58" gives 58.
    // The percentage is not divided by 100, so "58 %" and "58" sort as equals.
    std::string s = t.octets();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty() && s.back() == '%') {
        s.pop_back();
        while (!s.empty() && (s.back() == ' ' || s.back() == '\xA0')) s.pop_back();
    }
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t debut = i;
    if (i < s.size() && s[i] == '-') ++i;
    const std::size_t chiffres = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    // A digit is required before the separator, and another after it: ",5", "7," and a lone "-"
    // are texts.
    if (i == chiffres) return std::nullopt;
    if (i < s.size() && (s[i] == ',' || s[i] == '.')) {
        ++i;
        const std::size_t decimales = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == decimales) return std::nullopt;
    }
    // Anything left over makes the whole cell a text, so "12 kg" and "1 200" are not numbers.
    if (i != s.size()) return std::nullopt;
    std::string c = s.substr(debut);
    std::replace(c.begin(), c.end(), ',', '.');
    // Whatever the program's locale says of decimal points.
    double v = 0;
    std::from_chars(c.data(), c.data() + c.size(), v);
    return v;
}

}  // namespace

class TGrille::Modele : public QAbstractTableModel {
public:
    explicit Modele(TGrille* g) : g_(g) {}
    // A valid parent means the children of a cell; a flat table has none.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : g_->RowCount(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : g_->ColCount(); }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return versQt(g_->Cells(i.column(), i.row()));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (estNombre(g_->Cells(i.column(), i.row())) ? Qt::AlignRight : Qt::AlignLeft));
        if (role == Qt::ForegroundRole && g_->marquee(i.row())) return QBrush(QColor(0xB0, 0x00, 0x00));
        if (role == Qt::FontRole && g_->marquee(i.row())) {
            // Starts from the widget's current font, so that marked rows differ only by their
            // weight and keep the size of the others.
            QFont f = g_->widget()->font();
            f.setBold(true);
            return f;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) return versQt(g_->titreColonne(section));
        // Rows are numbered from 1 by the place they show at, so the numbers stay in sequence
        // after a sort.
        return section + 1;
    }
    void recharger() {
        beginResetModel();
        endResetModel();
    }

private:
    TGrille* g_;
};

TGrille::TGrille(TWinControl* parent) : TWinControl(parent, new QTableView), modele_(new Modele(this)) {
    auto* v = static_cast<QTableView*>(widget_);
    v->setModel(modele_);
    // setModel does not take ownership; with the view as parent, the model is deleted along with
    // it.
    modele_->setParent(v);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setWordWrap(false);
    v->setAlternatingRowColors(true);
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    QHeaderView* h = v->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setStretchLastSection(true);
    h->setHighlightSections(false);
    QObject::connect(h, &QHeaderView::sectionClicked, [this](int c) { executer([&] { cliquerEntete(c); }); });
}

TGrille::~TGrille() {
    // The view goes after this object: it asks nothing more of it.
    static_cast<QTableView*>(widget_)->setModel(nullptr);
}

// The base class goes first, so that the height is measured on the font it leaves on the view.
void TGrille::appliquerZoom() {
    TWinControl::appliquerZoom();
    // Rows as tall as the font, at any zoom.
    auto* v = static_cast<QTableView*>(widget_);
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
}

void TGrille::setColonnes(const std::vector<Texte>& titres) {
    colonnes_ = titres;
    // The sort is kept by column number, not by title. With a sort on column 4 and only three new
    // titles, the rows go back to the order given.
    if (tri_ >= ColCount()) tri_ = -1;
    trier();
}

const Texte& TGrille::titreColonne(int colonne) const {
    if (colonne < 0 || colonne >= ColCount()) return kVide;
    return colonnes_[static_cast<std::size_t>(colonne)];
}

void TGrille::setLargeurColonne(int colonne, int largeur) {
    static_cast<QTableView*>(widget_)->setColumnWidth(colonne, largeur);
}

void TGrille::ajusterColonnes(int largeurMax) {
    auto* v = static_cast<QTableView*>(widget_);
    v->resizeColumnsToContents();
    for (int c = 0; c < ColCount(); ++c)
        if (v->columnWidth(c) > largeurMax) v->setColumnWidth(c, largeurMax);
}

void TGrille::setLignes(std::vector<std::vector<Texte>> lignes) {
    lignes_ = std::move(lignes);
    // The marks belonged to the old rows, so setMarques has to be called after setLignes, not
    // before.
    marques_.clear();
    trier();
}

const Texte& TGrille::Cells(int colonne, int ligne) const {
    if (ligne < 0 || ligne >= RowCount() || colonne < 0) return kVide;
    // Translates the place shown into the given row: with ordre_ = {2, 0, 1}, Cells(1, 0) reads
    // lignes_[2][1]. This relies on ordre_ having as many entries as lignes_, which trier restores
    // after each change of rows.
    const std::vector<Texte>& l = lignes_[static_cast<std::size_t>(ordre_[static_cast<std::size_t>(ligne)])];
    return static_cast<std::size_t>(colonne) < l.size() ? l[static_cast<std::size_t>(colonne)] : kVide;
}

bool TGrille::estNombre(const Texte& cellule) { return nombreDe(cellule).has_value(); }

void TGrille::setMarques(std::vector<bool> marques) {
    // The list may be shorter than the rows: those beyond its end count as unmarked. The order
    // does not depend on marks, so a reload is enough.
    marques_ = std::move(marques);
    modele_->recharger();
}

bool TGrille::marquee(int ligne) const {
    const int donnee = ligneDonnee(ligne);
    return donnee >= 0 && static_cast<std::size_t>(donnee) < marques_.size() &&
           marques_[static_cast<std::size_t>(donnee)];
}

int TGrille::ligneDonnee(int ligne) const {
    if (ligne < 0 || ligne >= RowCount()) return -1;
    return ordre_[static_cast<std::size_t>(ligne)];
}

void TGrille::trierPar(int colonne, bool croissant) {
    // An unknown column leaves the current sort as it was.
    if (colonne < 0 || colonne >= ColCount()) return;
    tri_ = colonne;
    croissant_ = croissant;
    trier();
}

void TGrille::cliquerEntete(int colonne) {
    if (!accessible()) return;
    // A click on the column already sorted turns its direction round; another column starts
    // ascending.
    trierPar(colonne, colonne == tri_ ? !croissant_ : true);
}

void TGrille::trier() {
    ordre_.resize(lignes_.size());
    // Starts again from 0, 1, 2…, so ties fall back to the order given and not to that of the
    // previous sort. With no sort column, this list is the final order.
    std::iota(ordre_.begin(), ordre_.end(), 0);
    auto* v = static_cast<QTableView*>(widget_);
    if (tri_ >= 0) {
        const std::size_t c = static_cast<std::size_t>(tri_);
        // Each cell's key once, not at each comparison.
        struct Cle {
            std::optional<double> nombre;
            QString texte;
        };
        std::vector<Cle> cles(lignes_.size());
        for (std::size_t i = 0; i < lignes_.size(); ++i) {
            const Texte& t = c < lignes_[i].size() ? lignes_[i][c] : kVide;
            cles[i].nombre = nombreDe(t);
            if (!cles[i].nombre) cles[i].texte = versQt(t);
        }
        // The locale is fixed to French, so the order does not vary with the machine's settings.
        QCollator francais{QLocale(QLocale::French, QLocale::France)};
        francais.setCaseSensitivity(Qt::CaseInsensitive);
        auto avant = [&](int a, int b) {
            const Cle& x = cles[static_cast<std::size_t>(a)];
            const Cle& y = cles[static_cast<std::size_t>(b)];
            if (x.nombre && y.nombre) return *x.nombre < *y.nombre;
            // One number and one text: the number goes first. Cells "10", "abc" and "9,5"
            // therefore give ordre_ = {2, 0, 1} when ascending.
            if (x.nombre || y.nombre) return x.nombre.has_value();
            return francais.compare(x.texte, y.texte) < 0;
        };
        // Descending swaps the arguments instead of reversing the result, so equal rows still keep
        // the order given. The same three cells then give {1, 0, 2}, with texts ahead of numbers.
        if (croissant_)
            std::stable_sort(ordre_.begin(), ordre_.end(), avant);
        else
            std::stable_sort(ordre_.begin(), ordre_.end(), [&](int a, int b) { return avant(b, a); });
        v->horizontalHeader()->setSortIndicator(tri_, croissant_ ? Qt::AscendingOrder : Qt::DescendingOrder);
        v->horizontalHeader()->setSortIndicatorShown(true);
    } else {
        v->horizontalHeader()->setSortIndicatorShown(false);
    }
    // Comes last, because the view reads the cells again through ordre_, which must be complete by
    // then.
    modele_->recharger();
}

}  // namespace vcl
