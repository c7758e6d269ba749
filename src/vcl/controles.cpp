#include "vcl/controles.h"

#include "questionnaire/flux.h"
#include "questionnaire/systeme.h"
#include <algorithm>
#include <new>
#include <utility>

#include <QCheckBox>
#include <QFontMetrics>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include "images/bmp.h"
#include "vcl/accessibilite.h"
#include "vcl/formes.h"
#include "vcl/passerelle.h"
#include "vcl/zoom.h"

namespace vcl {

namespace {

// A text widget whose click of the left button is the control's OnClick. A
// double click is one click and one double click, not two clicks.
template <class Widget>
class Cliquable : public Widget {
public:
    explicit Cliquable(TControl* controle) : controle_(controle) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        Widget::mouseDoubleClickEvent(e);
        if (e->button() != Qt::LeftButton) return;
        double_ = true;
        doubleClic();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Widget::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton) return;
        if (!std::exchange(double_, false) && zoneDuClic().contains(e->position().toPoint()))
            declencher(controle_->OnClick, controle_);
    }
    virtual void doubleClic() {}
    // Where the events' positions are counted from.
    virtual QRect zoneDuClic() const { return this->rect(); }
    TControl* controle_;

private:
    bool double_ = false;
};

// An edit box whose double click is the control's OnDblClick.
class LigneEdition : public Cliquable<QLineEdit> {
public:
    explicit LigneEdition(TEdit* edit) : Cliquable(edit) {}

protected:
    void doubleClic() override {
        auto* edit = static_cast<TEdit*>(controle_);
        declencher(edit->OnDblClick, edit);
    }
};

// A multi-line box: its text is where it is clicked.
class BoiteTexte : public Cliquable<QPlainTextEdit> {
public:
    explicit BoiteTexte(TMemo* memo) : Cliquable(memo) {}

protected:
    QRect zoneDuClic() const override { return viewport()->rect(); }
};

// A picture box: a press of the left button is the control's OnClick.
class BoiteImage : public QLabel {
public:
    explicit BoiteImage(TImage* image) : image_(image) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            e->accept();
            declencher(image_->OnClick, image_);
        } else {
            QLabel::mousePressEvent(e);
        }
    }

private:
    TImage* image_;
};

void colorer(QWidget* w, std::initializer_list<QPalette::ColorRole> roles, const QColor& c, bool tousGroupes) {
    QPalette p = w->palette();
    for (QPalette::ColorRole r : roles) {
        if (tousGroupes) {
            p.setColor(r, c);
        } else {
            // The disabled look stays the style's (grey text).
            p.setColor(QPalette::Active, r, c);
            p.setColor(QPalette::Inactive, r, c);
        }
    }
    w->setPalette(p);
}

TForm* formeDe(TControl* c) {
    for (; c; c = c->Parent())
        if (auto* f = dynamic_cast<TForm*>(c)) return f;
    return nullptr;
}

}  // namespace

// ---- TControl

TControl::TControl(TWinControl* parent, QWidget* widget) : TComponent(parent), parent_(parent), widget_(widget) {
    widget_->setProperty("vcl.controle", QVariant::fromValue(static_cast<void*>(this)));
    preparerAccessibilite();
    if (parent) {
        font_ = parent->Font();
        // A form is a window of its own, never placed on its owner.
        if (!dynamic_cast<QMainWindow*>(widget_)) {
            widget_->setParent(parent->zoneClient());
            widget_->setVisible(true);
        }
    }
}

TControl::~TControl() {
    // The components first: their widgets live inside this one.
    detruireComposants();
    for (TControl* s : sourcesNom_) std::erase(s->suiveurs_, this);
    for (TControl* s : suiveurs_) std::erase(s->sourcesNom_, this);
    delete widget_;
}

void TControl::setName(const Texte& name) {
    TComponent::setName(name);
    widget_->setObjectName(versQt(name));
}

void TControl::SetBounds(int left, int top, int width, int height) {
    gauche_ = left;
    haut_ = top;
    largeur_ = width;
    hauteur_ = height;
    widget_->setGeometry(zoom::echelle(left), zoom::echelle(top), zoom::echelle(width), zoom::echelle(height));
}
int TControl::Left() const { return zoom::inverse(widget_->x()); }
int TControl::Top() const { return zoom::inverse(widget_->y()); }
int TControl::Width() const { return zoom::inverse(widget_->width()); }
int TControl::Height() const { return zoom::inverse(widget_->height()); }

void TControl::setVisible(bool v) {
    visible_ = v;
    appliquerVisibilite();
}

void TControl::appliquerVisibilite() { widget_->setVisible(visible_); }

void TControl::setEnabled(bool e) {
    enabled_ = e;
    widget_->setEnabled(e);
}

void TControl::setFont(const TFont& f) {
    font_ = f;
    policePropre_ = true;
    appliquerPolice();
}

void TControl::appliquerPolice() {
    widget_->setFont(policeEcran(font_));
    colorer(widget_, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, couleurQt(font_.Color), false);
}

void TControl::setColor(TColor c) {
    color_ = c;
    hasColor_ = true;
    appliquerCouleur();
}

void TControl::appliquerCouleur() {
    if (!hasColor_) return;
    colorer(widget_, {QPalette::Window, QPalette::Base, QPalette::Button}, couleurQt(color_), true);
    widget_->setAutoFillBackground(true);
}

bool TControl::accessible() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->enabled_) return false;
        // Whether the window is on screen is the form's business.
        if (!c->visible_ && !dynamic_cast<const TForm*>(c)) return false;
    }
    return true;
}

void TControl::Click() {
    if (accessible()) declencher(OnClick, this);
}

void TControl::placerSousLesControlesFenetres() {
    QWidget* zone = widget_->parentWidget();
    if (!zone) return;
    // Siblings come bottom first: going just under the lowest windowed one
    // keeps this above the labels and pictures made before it.
    for (QObject* o : zone->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == widget_) continue;
        if (dynamic_cast<TWinControl*>(controleDe(w))) {
            widget_->stackUnder(w);
            return;
        }
    }
}

// ---- TWinControl

void TWinControl::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }

bool TWinControl::Focused() const { return widget_->window()->focusWidget() == widget_; }

// ---- TPanel

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, new QFrame) {
    auto* f = static_cast<QFrame*>(widget_);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setLineWidth(1);
}

// ---- TLabel

TLabel::TLabel(TWinControl* parent) : TControl(parent, nouvelleEtiquette()) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(false);
    placerSousLesControlesFenetres();
}

void TLabel::setCaption(const Texte& c) {
    caption_ = c;
    static_cast<QLabel*>(widget_)->setText(versQt(c));
    ajuster();
    texteChange();
    if (alerte_ && visible_) annoncerAlerte(widget_, caption_, true);
}

void TLabel::SetBounds(int left, int top, int width, int height) {
    largeurDonnee_ = width;
    hauteurDonnee_ = height;
    TControl::SetBounds(left, top, width, height);
    ajuster();
}

void TLabel::ajuster() {
    const QSize texte = QFontMetrics(widget_->font()).size(Qt::TextSingleLine, versQt(caption_));
    widget_->resize(std::max(zoom::echelle(largeurDonnee_), texte.width() + 2),
                    std::max(zoom::echelle(hauteurDonnee_), texte.height()));
}

void TLabel::setTransparent(bool t) {
    transparent_ = t;
    appliquerCouleur();
}

void TLabel::appliquerPolice() {
    TControl::appliquerPolice();
    appliquerCouleur();
    ajuster();
}

void TLabel::appliquerCouleur() {
    const bool fond = hasColor_ && !transparent_;
    if (fond) colorer(widget_, {QPalette::Window}, couleurQt(color_), true);
    widget_->setAutoFillBackground(fond);
}

// ---- TMemo

TMemo::TMemo(TWinControl* parent) : TWinControl(parent, new BoiteTexte(this)) {
    auto* e = static_cast<QPlainTextEdit*>(widget_);
    // Typed text: the names that follow it follow (setText says so itself).
    QObject::connect(e, &QPlainTextEdit::textChanged, [this] {
        if (!enSetText_) texteChange();
    });
    e->setTabChangesFocus(true);
    e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

namespace {

// Laying out a line that never breaks takes Qt's text box a time that grows
// with the square of its length; a text with such a run is wrapped anywhere,
// which stays linear. A text too long to be of any use on screen (only a
// damaged file holds one) shows its beginning, and the box keeps it whole
// and unchangeable.
constexpr qsizetype kAffichageMax = 64 * 1024;
constexpr int kMotLong = 200;

bool aUnLongMot(const QString& s) {
    int suite = 0;
    for (const QChar c : s) {
        if (c.isSpace()) {
            suite = 0;
        } else if (++suite > kMotLong) {
            return true;
        }
    }
    return false;
}

}  // namespace

Texte TMemo::Text() const {
    if (tronque_) return texteDonne_;
    QString lignes = static_cast<QPlainTextEdit*>(widget_)->document()->toRawText();
    for (QChar& c : lignes)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    // Untouched since setText (or edited back to it): the very bytes given,
    // CR CR LF staying so.
    if (lignes.size() == static_cast<qsizetype>(montre_.size()) &&
        std::equal(montre_.begin(), montre_.end(), reinterpret_cast<const char16_t*>(lignes.utf16())))
        return texteDonne_;
    return depuisQtLignes(lignes);
}

void TMemo::setText(const Texte& t) {
    texteDonne_ = t;
    auto* e = static_cast<QPlainTextEdit*>(widget_);
    tronque_ = t.size() > static_cast<std::size_t>(kAffichageMax);
    QString montre = versQtLignes(t, static_cast<std::size_t>(kAffichageMax));
    if (tronque_) montre += QStringLiteral(" [\u2026]");
    montre_.assign(reinterpret_cast<const char16_t*>(montre.utf16()), static_cast<std::size_t>(montre.size()));
    e->setWordWrapMode(aUnLongMot(montre) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    enSetText_ = true;
    e->setPlainText(montre);
    enSetText_ = false;
    e->setReadOnly(readOnly_ || tronque_);
    texteChange();
}

void TMemo::setReadOnly(bool r) {
    readOnly_ = r;
    static_cast<QPlainTextEdit*>(widget_)->setReadOnly(r || tronque_);
}

void TMemo::setWordWrap(bool w) {
    static_cast<QPlainTextEdit*>(widget_)->setLineWrapMode(w ? QPlainTextEdit::WidgetWidth
                                                            : QPlainTextEdit::NoWrap);
}

void TMemo::saisir(const Texte& t) {
    if (readOnly_ || tronque_ || !accessible()) return;
    auto* e = static_cast<QPlainTextEdit*>(widget_);
    QTextCursor c = e->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(versQtLignes(t));
    e->setTextCursor(c);
}

// ---- TEdit

TEdit::TEdit(TWinControl* parent) : TWinControl(parent, new LigneEdition(this)) {}

Texte TEdit::Text() const { return depuisQt(static_cast<QLineEdit*>(widget_)->text()); }

void TEdit::setText(const Texte& t) { static_cast<QLineEdit*>(widget_)->setText(versQt(t)); }

void TEdit::setMasque(bool m) {
    static_cast<QLineEdit*>(widget_)->setEchoMode(m ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::DblClick() {
    if (accessible()) declencher(OnDblClick, this);
}

// ---- TCheckBox

TCheckBox::TCheckBox(TWinControl* parent) : TWinControl(parent, new QCheckBox) {
    QObject::connect(static_cast<QCheckBox*>(widget_), &QCheckBox::clicked, [this] { declencher(OnClick, this); });
    if (zoom::pourcent() != 100) appliquerZoom();
}

void TCheckBox::setCaption(const Texte& c) {
    caption_ = c;
    static_cast<QCheckBox*>(widget_)->setText(versQt(c).replace(QLatin1Char('&'), QLatin1String("&&")));
}

bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(widget_)->isChecked(); }
void TCheckBox::setChecked(bool c) { static_cast<QCheckBox*>(widget_)->setChecked(c); }

void TCheckBox::Click() {
    if (!accessible()) return;
    setChecked(!Checked());
    declencher(OnClick, this);
}

// ---- TButton

TButton::TButton(TWinControl* parent) : TWinControl(parent, new QPushButton) {
    auto* b = static_cast<QPushButton*>(widget_);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, [this] { presser(); });
}

void TButton::setCaption(const Texte& c) {
    caption_ = c;
    static_cast<QPushButton*>(widget_)->setText(versQt(c));
}

void TButton::setDefault(bool d) {
    default_ = d;
    static_cast<QPushButton*>(widget_)->setDefault(d);
}

void TButton::setCancel(bool c) { cancel_ = c; }

void TButton::presser() {
    TForm* forme = formeDe(this);
    if (forme && ModalResult != mrNone) forme->ModalResult = ModalResult;
    declencher(OnClick, this);
    if (forme && forme->enModal() && forme->ModalResult != mrNone) forme->Close();
}

void TButton::Click() {
    if (accessible()) presser();
}

// ---- TBitBtn

TBitBtn::TBitBtn(TWinControl* parent) : TButton(parent) {
    auto* b = static_cast<QPushButton*>(widget_);
    b->setIcon(iconeCoche());
    b->setIconSize(QSize(zoom::echelle(16), zoom::echelle(16)));
}

void TBitBtn::setDisposition(Disposition d) {
    disposition_ = d;
    // Right to left puts the picture after the caption.
    widget_->setLayoutDirection(d == Disposition::GlyphADroite ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---- TImage

TImage::TImage(TWinControl* parent) : TControl(parent, new BoiteImage(this)) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setScaledContents(false);
    placerSousLesControlesFenetres();
}

TImage::~TImage() = default;

void TImage::montrer(const QImage& image) {
    largeurImage_ = image.width();
    hauteurImage_ = image.height();
    // Shared with what the box shows at 100 %: no second copy.
    original_ = std::make_unique<QPixmap>(QPixmap::fromImage(image));
    afficher();
    texteChange();
}

void TImage::setAutoSize(bool a) {
    autoSize_ = a;
    if (autoSize_ && largeurImage_ > 0) widget_->resize(zoom::echelle(largeurImage_), zoom::echelle(hauteurImage_));
}

void TImage::LoadFromFile(const Texte& nom) {
    using dov::operator""_t;
    // The format goes by the extension, as written.
    const std::string& octets = nom.octets();
    const std::size_t debutNom = octets.find_last_of("/\\");
    const std::size_t point = octets.find_last_of('.');
    Texte extension;
    if (point != std::string::npos && (debutNom == std::string::npos || point > debutNom))
        extension = Texte(octets.substr(point + 1));
    const QString ext = versQt(extension).toLower();
    static const QStringList bitmaps = {QStringLiteral("bmp"), QStringLiteral("dib")};
    static const QStringList autres = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                       QStringLiteral("gif"), QStringLiteral("ico")};
    if (!bitmaps.contains(ext) && !autres.contains(ext))
        throw EInvalidGraphic("Extension de fichier graphique inconnue (."_t + extension + ")");

    const QString chemin = versQt(trouverFichier(nom));
    // Only a regular file, opened without blocking (a FIFO would hang the
    // test, a device would never end), at most 256 MB: no picture of a
    // questionnaire comes near that.
    constexpr std::size_t kTailleMax = std::size_t{256} << 20;
    std::string tampon;
    std::string_view octetsLus;
    const dov::systeme::Lecture lu = chemin.isEmpty() ? dov::systeme::Lecture::Absent
                                                      : dov::systeme::lire(chemin.toUtf8().toStdString(), kTailleMax, tampon, octetsLus);
    if (lu == dov::systeme::Lecture::Absent || lu == dov::systeme::Lecture::Erreur || lu == dov::systeme::Lecture::Dossier)
        throw EFOpenError("Impossible d'ouvrir le fichier "_t + nom);
    if (lu != dov::systeme::Lecture::Bonne) throw EFOpenError(dov::messageEchecLecture(nom, static_cast<int>(lu), kTailleMax));
    const Texte nonValide = "Image bitmap non valide ("_t + nom + ")";

    QImage image;
    try {
        const QByteArray contenu = QByteArray::fromRawData(octetsLus.data(), static_cast<qsizetype>(octetsLus.size()));
        if (bitmaps.contains(ext)) {
            dov::bmp::Image lue;
            if (dov::bmp::decoder(std::string_view(contenu.constData(), static_cast<std::size_t>(contenu.size())), lue)) {
                image = QImage(lue.largeur, lue.hauteur, QImage::Format_RGB32);
                for (int y = 0; y < lue.hauteur && !image.isNull(); ++y)
                    std::copy_n(&lue.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(lue.largeur)],
                                lue.largeur, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
            }
        } else {
            image = QImage::fromData(contenu);
        }
    } catch (const std::bad_alloc&) {
        // A picture within the caps can still meet a machine short of memory.
        throw EInvalidGraphic("Mémoire insuffisante pour l'image "_t + nom);
    }
    if (image.isNull()) throw EInvalidGraphic(nonValide);
    icone_ = 0;
    fichier_ = nom;
    montrer(image);
}

void TImage::dessinerUni(int largeur, int hauteur, TColor couleur) {
    QImage image(qMax(1, largeur), qMax(1, hauteur), QImage::Format_RGB32);
    image.fill(couleurQt(couleur));
    icone_ = 0;
    fichier_ = Texte();
    montrer(image);
}

void TImage::dessinerIconeProgramme(int taille) {
    const int t = qMax(1, taille);
    // Drawn at the size it shows at, rather than stretched.
    const int montree = zoom::echelle(t);
    QImage image(montree, montree, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter g(&image);
        iconeProgramme().paint(&g, QRect(0, 0, montree, montree));
    }
    icone_ = t;
    fichier_ = Texte();
    largeurImage_ = t;
    hauteurImage_ = t;
    original_ = std::make_unique<QPixmap>(QPixmap::fromImage(image));
    afficher();
    texteChange();
}

// ---- file names

Texte trouverFichier(const Texte& nom) {
    const QString chemin = versQt(nom);
    if (chemin.isEmpty() || QFileInfo::exists(chemin)) return nom;
#ifdef _WIN32
    const char* separateurs = "/\\";
#else
    const char* separateurs = "/";
#endif
    const std::size_t coupe = nom.octets().find_last_of(separateurs);
    const Texte dossier = coupe == std::string::npos ? Texte() : Texte(nom.octets().substr(0, coupe + 1));
    const QString base = versQt(coupe == std::string::npos ? nom : Texte(nom.octets().substr(coupe + 1)));
    if (base.isEmpty()) return nom;
    const QDir d(dossier.empty() ? QStringLiteral(".") : versQt(dossier));
    QString trouve;
    int n = 0;
    for (const QString& entree : d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entree.compare(base, Qt::CaseInsensitive) == 0) {
            trouve = entree;
            ++n;
        }
    }
    if (n != 1) return nom;
    return dossier + depuisQt(trouve);
}

}  // namespace vcl
