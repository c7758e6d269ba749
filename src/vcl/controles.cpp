#include "vcl/controles.h"

#include "questionnaire/flux.h"
#include "questionnaire/systeme.h"
#include "vcl/symboles.h"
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
#include <QTextLayout>
#include <QtMath>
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
    // Qt sends press, release, double click, release. The first release has already given OnClick,
    // so double_ is raised here to keep the last one from giving a second.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        Widget::mouseDoubleClickEvent(e);
        if (e->button() != Qt::LeftButton) return;
        double_ = true;
        doubleClic();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Widget::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton) return;
        // The exchange lowers the flag whatever follows. A release outside the zone, as when a
        // selection is dragged out of the box, is no click.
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
    explicit LigneEdition(TControl* edit) : Cliquable(edit) {}

protected:
    void doubleClic() override {
        // The cast holds because TEdit::fabriquer alone makes this class, and hands it its own
        // control.
        auto* edit = static_cast<TEdit*>(controle_);
        declencher(edit->OnDblClick, edit);
    }
};

// A multi-line box: its text is where it is clicked.
class BoiteTexte : public Cliquable<QPlainTextEdit> {
public:
    explicit BoiteTexte(TControl* memo) : Cliquable(memo) {
        // The text as near the frame as the form library's boxes drew it.
        document()->setDocumentMargin(kMarge);
    }

    // The height of one line of text in the box's font.
    int hauteurLigne() const {
        // As the box lays its lines out (the first one laid out first).
        const QTextBlock premier = document()->firstBlock();
        blockBoundingRect(premier);
        const QTextLayout* l = premier.layout();
        const qreal h = l && l->lineCount() > 0 ? l->lineAt(0).height() : 0;
        return h > 0 ? qCeil(h) : qCeil(QFontMetricsF(font()).lineSpacing());
    }

protected:
    QRect zoneDuClic() const override { return viewport()->rect(); }
    void resizeEvent(QResizeEvent* e) override {
        Cliquable::resizeEvent(e);
        lignesEntieres();
    }
    void changeEvent(QEvent* e) override {
        Cliquable::changeEvent(e);
        if (e->type() == QEvent::FontChange) lignesEntieres();
    }
    void paintEvent(QPaintEvent* e) override {
        Cliquable::paintEvent(e);
        // What is left under the last whole line stays blank: the few
        // pixels that the box keeps below its lines show no part of the
        // next one, scrolled or not.
        const int bas = basDesLignesEntieres();
        if (bas >= viewport()->height()) return;
        QPainter p(viewport());
        p.fillRect(QRect(0, bas, viewport()->width(), viewport()->height() - bas),
                   viewport()->palette().brush(viewport()->backgroundRole()));
    }

private:
    static constexpr int kMarge = 2;
    // What the box needs beyond its lines to take them all as shown (no
    // scroll bar for a text that fills them): the margin above and below
    // the text, and one pixel.
    static constexpr int kAutour = 2 * kMarge + 1;
    // A line that the box cannot show whole is not shown in part (the help
    // box showed two lines and a half): the space under the last whole line
    // stays blank.
    void lignesEntieres() {
        const int ligne = hauteurLigne();
        const int place = height() - 2 * frameWidth() - kAutour;
        const int reste = ligne > 0 && place > ligne ? place % ligne : 0;
        if (reste == reste_) return;
        reste_ = reste;
        setViewportMargins(0, 0, 0, reste);
    }
    // Where the first line that the viewport does not hold whole begins, as
    // the box paints its lines; the viewport's height when there is none,
    // or when no line above it is whole (a box lower than a line shows what
    // it can).
    int basDesLignesEntieres() const {
        const int hauteur = viewport()->height();
        const QPointF decalage = contentOffset();
        bool uneEntiere = false;
        for (QTextBlock b = firstVisibleBlock(); b.isValid(); b = b.next()) {
            if (!b.isVisible()) continue;
            const QRectF g = blockBoundingGeometry(b).translated(decalage);
            if (g.top() >= hauteur) break;
            const QTextLayout* l = b.layout();
            for (int i = 0; l && i < l->lineCount(); ++i) {
                const QTextLine t = l->lineAt(i);
                const qreal haut = g.top() + l->position().y() + t.y();
                if (haut + t.height() <= hauteur + 0.01) {
                    uneEntiere = true;
                    continue;
                }
                return uneEntiere ? qMax(0, qFloor(haut)) : hauteur;
            }
        }
        return hauteur;
    }
    int reste_ = 0;
};

// A picture box: a press of the left button is the control's OnClick.
class BoiteImage : public QLabel {
public:
    explicit BoiteImage(TControl* image) : image_(image) {}

protected:
    // The left press is accepted and stops here; another button is left to QLabel, which lets it
    // go on to the parent's widget.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            e->accept();
            declencher(image_->OnClick, image_);
        } else {
            QLabel::mousePressEvent(e);
        }
    }

private:
    TControl* image_;
};

// Works on a copy of the palette, so roles not listed keep their colours. Texts are coloured with
// tousGroupes false, backgrounds with true.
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

}  // namespace

// ---- TControl

namespace {

// The last rank given; the first control gets 1. Ranks keep the order of creation even when the
// widgets are made in another order, which placerDansLEmpilement relies on.
unsigned long long prochainRang = 0;

}  // namespace

// For a control whose widget exists already. fabrique_ stays unset, so materialiser has nothing to
// do, and the widget belongs to the control from here on: the destructor deletes it.
TControl::TControl(TWinControl* parent, QWidget* widget, bool fenetre)
    : TComponent(parent), parent_(parent), widget_(widget), fenetre_(fenetre), rang_(++prochainRang) {
    // The address stored is that of the TControl part, so whoever reads the property must cast it
    // back to TControl* before anything else.
    widget_->setProperty("vcl.controle", QVariant::fromValue(static_cast<void*>(this)));
    preparerAccessibilite();
    if (parent) {
        parent->enfants_.push_back(this);
        // A copy taken now: a later setFont on the parent does not change this field.
        font_ = parent->Font();
        // A form is a window of its own, never placed on its owner.
        if (!dynamic_cast<QMainWindow*>(widget_)) {
            widget_->setParent(parent->zoneClient());
            widget_->setVisible(true);
            placerDansLEmpilement();
            if (TForm* f = formeDe(this)) f->chainerTabulation();
        }
    }
}

// When the widget is made here, the derived part of the object is not built yet. The rejouer that
// runs is TControl's own, which is enough since nothing has been set, and the factory may keep the
// pointer it gets but not use the derived fields.
TControl::TControl(TWinControl* parent, Fabrique fabrique, bool fenetre)
    : TComponent(parent), parent_(parent), fabrique_(fabrique), fenetre_(fenetre), rang_(++prochainRang) {
    preparerAccessibilite();
    if (parent) {
        parent->enfants_.push_back(this);
        font_ = parent->Font();
    }
    // Made on a window on screen, it shows at once, as it would have.
    if (surUneFenetreMontree()) materialiser();
}

// Destroying widget_ also destroys the widgets inside it, so components that went later would
// delete theirs a second time. The name links are cut in both directions, so that no other control
// keeps a pointer to this one.
TControl::~TControl() {
    // The components first: their widgets live inside this one.
    detruireComposants();
    if (parent_) std::erase(parent_->enfants_, this);
    for (TControl* s : sourcesNom_) std::erase(s->suiveurs_, this);
    for (TControl* s : suiveurs_) std::erase(s->sourcesNom_, this);
    delete widget_;
}

QWidget* TControl::widget() const {
    // Whoever looks at the Qt side sees the whole window as Qt would have had
    // it: its chain of focus, its children, their order.
    if (TForm* f = formeDe(const_cast<TControl*>(this))) f->materialiserTous();
    return qt();
}

// Makes this control's widget without asking for those of its siblings, unlike widget(). The
// const_cast lets getters use it: what the control holds stays the same, whether its widget is
// made now or later.
QWidget* TControl::qt() const {
    const_cast<TControl*>(this)->materialiser();
    return widget_;
}

void TControl::materialiserTous() {
    materialiser();
    for (TControl* c : enfants_) c->materialiserTous();
}

// The walk starts at the parent, so the control's own visible_ has no part in it: setVisible asks
// this while that field is still false. A hidden ancestor below the form is enough for a no.
bool TControl::surUneFenetreMontree() const {
    for (const TControl* c = parent_; c; c = c->parent_) {
        if (auto* f = dynamic_cast<const TForm*>(c)) return f->Showing();
        if (!c->visible_) return false;
    }
    return false;
}

void TControl::materialiser() {
    // A second call ends here, and so does one on a control that was built with its widget.
    if (widget_ || !fabrique_) return;
    // The parent's widget first: this one goes inside it.
    QWidget* zone = parent_ ? parent_->zoneClient() : nullptr;
    // widget_ has to be set before rejouer, because the apply methods return at once while it is
    // null.
    widget_ = fabrique_(this);
    widget_->setProperty("vcl.controle", QVariant::fromValue(static_cast<void*>(this)));
    if (!Name().empty()) widget_->setObjectName(versQt(Name()));
    // setParent leaves the widget hidden, hence the explicit setVisible at the end, once text,
    // place and colours are in.
    if (zone) widget_->setParent(zone);
    // A control never placed takes its own size, as it did when it was made
    // (with nothing in it yet).
    if (!bornesDonnees_ && zone) widget_->adjustSize();
    rejouer();
    placerDansLEmpilement();
    if (fenetre_)
        if (TForm* f = formeDe(this)) f->chainerTabulation();
    if (zone) widget_->setVisible(visible_);
}

// A hidden control stops the descent, so its whole branch stays unmade until setVisible shows it.
void TControl::materialiserVisibles() {
    if (!visible_) return;
    materialiser();
    for (TControl* c : enfants_) c->materialiserVisibles();
}

// Hands over what was set before the widget existed, and leaves the rest at the new widget's
// defaults. An override adds its class's own fields and must call this one too.
void TControl::rejouer() {
    if (bornesDonnees_)
        widget_->setGeometry(zoom::echelle(gauche_), zoom::echelle(haut_), zoom::echelle(largeur_),
                             zoom::echelle(hauteur_));
    if (!enabled_) widget_->setEnabled(false);
    // Without a font of its own, the widget takes the one of its parent widget through Qt.
    if (policePropre_) appliquerPolice();
    if (hasColor_) appliquerCouleur();
    if (!nomAccessible_.empty()) widget_->setAccessibleName(versQt(nomAccessible_));
    if (!descriptionAccessible_.empty()) widget_->setAccessibleDescription(versQt(descriptionAccessible_));
}

// Tells where the control is, or would be, without making its widget. Empty when it was never
// placed.
QRect TControl::geometrieAuZoom() const {
    if (widget_) return widget_->geometry();
    if (!bornesDonnees_) return {};
    return {zoom::echelle(gauche_), zoom::echelle(haut_), zoom::echelle(largeur_), zoom::echelle(hauteur_)};
}

void TControl::setName(const Texte& name) {
    TComponent::setName(name);
    if (widget_) widget_->setObjectName(versQt(name));
}

void TControl::SetBounds(int left, int top, int width, int height) {
    gauche_ = left;
    haut_ = top;
    largeur_ = width;
    hauteur_ = height;
    bornesDonnees_ = true;
    if (widget_)
        widget_->setGeometry(zoom::echelle(left), zoom::echelle(top), zoom::echelle(width), zoom::echelle(height));
}
int TControl::Left() const { return zoom::inverse(qt()->x()); }
int TControl::Top() const { return zoom::inverse(qt()->y()); }
// Read from the widget, not from largeur_, since a label may have grown beyond the width it was
// given. The widget is made if need be.
int TControl::Width() const { return zoom::inverse(qt()->width()); }
int TControl::Height() const { return zoom::inverse(qt()->height()); }

void TControl::setVisible(bool v) {
    const bool avant = visible_;
    if (v && fabrique_ && surUneFenetreMontree()) {
        // Made as it was (hidden), with what it holds, then shown.
        materialiser();
        for (TControl* c : enfants_) c->materialiserVisibles();
    }
    visible_ = v;
    appliquerVisibilite(avant);
    // The labels it covers or uncovers fit their captions again: those whose
    // laid-out place meets its own (measuring a caption costs its length).
    if (fenetre_ && avant != v && parent_) {
        const QRect moi(gauche_, haut_, largeur_, hauteur_);
        for (TControl* c : static_cast<TControl*>(parent_)->enfants_)
            if (c != this && QRect(c->gauche_, c->haut_, c->largeur_, c->hauteur_).intersects(moi)) c->voisinChange();
    }
}

int TControl::hauteurDecouverte() const {
    if (!parent_) return -1;
    const QRect moi(gauche_, haut_, largeur_, hauteur_);
    int libre = -1;
    for (const TControl* c : static_cast<const TControl*>(parent_)->enfants_) {
        if (c == this || !c->fenetre_ || !c->visible_ || !c->bornesDonnees_) continue;
        const QRect autre(c->gauche_, c->haut_, c->largeur_, c->hauteur_);
        if (!autre.intersects(moi)) continue;
        const int haut = std::max(0, autre.top() - moi.top());
        libre = libre < 0 ? haut : std::min(libre, haut);
    }
    return libre;
}

void TControl::appliquerVisibilite(bool) {
    if (widget_) widget_->setVisible(visible_);
}

void TControl::setEnabled(bool e) {
    enabled_ = e;
    if (widget_) widget_->setEnabled(e);
}

void TControl::setFont(const TFont& f) {
    font_ = f;
    policePropre_ = true;
    appliquerPolice();
}

// Does nothing without a widget; rejouer calls it again later if policePropre_ is set.
void TControl::appliquerPolice() {
    if (!widget_) return;
    widget_->setFont(policeEcran(font_));
    colorer(widget_, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, couleurQt(font_.Color), false);
}

void TControl::setColor(TColor c) {
    color_ = c;
    hasColor_ = true;
    appliquerCouleur();
}

void TControl::appliquerCouleur() {
    if (!hasColor_ || !widget_) return;
    colorer(widget_, {QPalette::Window, QPalette::Base, QPalette::Button}, couleurQt(color_), true);
    // Without this, Qt lets the parent's background show through a child such as a label, and the
    // Window colour would not appear.
    widget_->setAutoFillBackground(true);
}

// Tells whether a user could act on the control: one disabled ancestor, the form included, or one
// hidden ancestor below the form is enough for a no.
bool TControl::accessible() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->enabled_) return false;
        // Whether the window is on screen is the form's business.
        if (!c->visible_ && !dynamic_cast<const TForm*>(c)) return false;
    }
    return true;
}

// A click made by the program obeys the same limits as the mouse: nothing happens on a disabled or
// hidden control.
void TControl::Click() {
    if (accessible()) declencher(OnClick, this);
}

// Pairs compare fenetre_ first, then rang_. With labels of ranks 3 and 5 and buttons of ranks 2
// and 7, label 5 has both buttons above it; the lowest is button 2, so it goes just under that one
// and stays over label 3.
void TControl::placerDansLEmpilement() {
    if (!parent_ || !widget_ || !widget_->parentWidget()) return;
    // Bottom to top: labels and pictures in the order they were made, then
    // windowed controls in the order they were made. This one goes just
    // under the first sibling above it that has its widget already.
    auto cle = [](const TControl* c) { return std::pair(c->fenetre_, c->rang_); };
    const auto moi = cle(this);
    const TControl* dessus = nullptr;
    for (const TControl* c : parent_->enfants_) {
        // stackUnder needs two widgets with the same Qt parent, so the others are passed over, as
        // are siblings with no widget yet.
        if (c == this || !c->widget_ || c->widget_->parentWidget() != widget_->parentWidget()) continue;
        if (cle(c) > moi && (!dessus || cle(c) < cle(dessus))) dessus = c;
    }
    if (dessus) widget_->stackUnder(dessus->widget_);
    else widget_->raise();
}

// ---- TWinControl

void TWinControl::SetFocus() { qt()->setFocus(Qt::OtherFocusReason); }

// Asks the window which widget has its focus, so the answer stays true while another window is
// active. A widget not made yet has no focus, and asking does not make it.
bool TWinControl::Focused() const { return widget_ && widget_->window()->focusWidget() == widget_; }

// ---- TPanel

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, fabriquer) {}

QWidget* TPanel::fabriquer(TControl*) {
    auto* f = new QFrame;
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setLineWidth(1);
    return f;
}

// ---- TLabel

TLabel::TLabel(TWinControl* parent) : TControl(parent, fabriquer) {}

QWidget* TLabel::fabriquer(TControl*) {
    QLabel* l = nouvelleEtiquette();
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(false);
    return l;
}

void TLabel::rejouer() {
    if (!caption_.empty()) static_cast<QLabel*>(widget_)->setText(versQt(caption_));
    if (alerte_) marquerAlerte(widget_, true);
    // Its own font sizes it to its caption; so does the one it inherits.
    TControl::rejouer();
    if (!policePropre_) ajuster();
}

void TLabel::setCaption(const Texte& c) {
    caption_ = c;
    if (widget_) {
        static_cast<QLabel*>(widget_)->setText(versQt(c));
        ajuster();
    }
    // Controls named after this label compute their names again, whether or not the label has its
    // widget.
    texteChange();
    // Comes after setText, so that a screen reader told of the alert finds the new caption.
    if (alerte_ && visible_) annoncerAlerte(widget_, caption_, true);
}

// The size asked for is kept apart from the size shown, so that ajuster can come back to it when a
// long caption is replaced by a short one.
void TLabel::SetBounds(int left, int top, int width, int height) {
    largeurDonnee_ = width;
    hauteurDonnee_ = height;
    TControl::SetBounds(left, top, width, height);
    ajuster();
}

namespace {

// What a label's caption needs, in the font at hand.
QSize tailleDuTexte(const QFont& police, const Texte& caption) {
    return QFontMetrics(police).size(Qt::TextSingleLine, versQt(caption));
}

}  // namespace

void TLabel::ajuster() {
    if (!widget_) return;
    if (policePropre_) {
        // The form library drew the label beneath the windowed controls laid
        // over it, as we do; its font's letters fitted above them, ours may
        // reach lower (the question box under "Entrer la question :").
        // Worked out in the laid-out pixels, then zoomed like every font.
        QFont police = policeQt(font_);
        const int libre = hauteurDecouverte();
        if (libre > 0 && police.pixelSize() > 0) {
            const QString texte = versQt(caption_);
            auto bas = [&texte](const QFont& p) {
                const QFontMetrics m(p);
                const QRect encre = m.tightBoundingRect(texte);
                return m.ascent() + encre.y() + encre.height();
            };
            while (police.pixelSize() > 6 && bas(police) > libre) police.setPixelSize(police.pixelSize() - 1);
        }
        police = policeAuZoom(police);
        if (widget_->font() != police) widget_->setFont(police);
    }
    const QSize texte = tailleDuTexte(widget_->font(), caption_);
    widget_->resize(std::max(zoom::echelle(largeurDonnee_), texte.width() + 2),
                    std::max(zoom::echelle(hauteurDonnee_), texte.height()));
}

// Before the widget exists, the size is worked out as ajuster would do it, from the same margin
// and the same minimum; the two must change together.
QRect TLabel::geometrieAuZoom() const {
    QRect r = TControl::geometrieAuZoom();
    if (widget_ || r.isNull()) return r;
    const QSize texte = tailleDuTexte(policeEcran(font_), caption_);
    r.setSize(QSize(std::max(r.width(), texte.width() + 2), std::max(r.height(), texte.height())));
    return r;
}

void TLabel::setTransparent(bool t) {
    transparent_ = t;
    appliquerCouleur();
}

void TLabel::appliquerPolice() {
    if (!widget_) return;
    TControl::appliquerPolice();
    appliquerCouleur();
    ajuster();
}

// Transparency wins over a colour. The fill is set in both cases, so that a label made transparent
// later loses the background it had.
void TLabel::appliquerCouleur() {
    if (!widget_) return;
    const bool fond = hasColor_ && !transparent_;
    if (fond) colorer(widget_, {QPalette::Window}, couleurQt(color_), true);
    widget_->setAutoFillBackground(fond);
}

// ---- TMemo

namespace {
// A box whose lines wrap at its width needs no horizontal scroll bar (a word
// longer than a line is broken anywhere): none is shown, even where a font
// draws a pixel past the line's width (seen under Windows' fonts).
void retourALaLigne(QPlainTextEdit* e, bool oui) {
    e->setLineWrapMode(oui ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    e->setHorizontalScrollBarPolicy(oui ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}
}  // namespace

TMemo::TMemo(TWinControl* parent) : TWinControl(parent, fabriquer) {}

QWidget* TMemo::fabriquer(TControl* c) {
    auto* e = new BoiteTexte(c);
    // Typed text: the names that follow it follow (setText says so itself).
    QObject::connect(e, &QPlainTextEdit::textChanged, [c] {
        auto* memo = static_cast<TMemo*>(c);
        if (!memo->enSetText_) memo->texteChange();
    });
    e->setTabChangesFocus(true);
    retourALaLigne(e, true);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return e;
}

void TMemo::rejouer() {
    TWinControl::rejouer();
    auto* e = static_cast<QPlainTextEdit*>(widget_);
    if (!retourALaLigne_) retourALaLigne(e, false);
    if (texteEnAttente_) montrerTexte();
    else if (readOnly_) e->setReadOnly(true);
    if (!symboles_.empty()) installerSymboles(e, symboles_);
}

void TMemo::setSymboles(std::vector<Symbole> symboles) {
    symboles_ = std::move(symboles);
    if (widget_) installerSymboles(static_cast<QPlainTextEdit*>(widget_), symboles_);
}

void TMemo::choisirSymbole() {
    if (readOnly_ || tronque_ || !accessible()) return;
    vcl::choisirSymbole(static_cast<QPlainTextEdit*>(qt()), symboles_);
}

namespace {

// Laying out a line that never breaks takes Qt's text box a time that grows
// with the square of its length; a text with such a run is wrapped anywhere,
// which stays linear. A text too long to be of any use on screen (only a
// damaged file holds one) shows its beginning, and the box keeps it whole
// and unchangeable.
constexpr qsizetype kAffichageMax = 64 * 1024;
constexpr int kMotLong = 200;

// A run of 200 characters without a space still passes; the 201st makes the answer true.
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
    // Nothing can have been typed in a box not made yet.
    if (tronque_ || !widget_) return texteDonne_;
    // toRawText rather than toPlainText, which would turn no-break spaces into plain ones and make
    // an untouched text look edited.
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

// Keeps two forms: texteDonne_, the text as given, and montre_, what the box displays. Text()
// compares the box with montre_ to know whether it may return texteDonne_. Without a widget, the
// display waits for rejouer.
void TMemo::setText(const Texte& t) {
    texteDonne_ = t;
    tronque_ = t.size() > static_cast<std::size_t>(kAffichageMax);
    QString montre = versQtLignes(t, static_cast<std::size_t>(kAffichageMax));
    // The mark is for the screen alone: for a cut text, Text() returns texteDonne_.
    if (tronque_) montre += QStringLiteral(" [\u2026]");
    montre_.assign(reinterpret_cast<const char16_t*>(montre.utf16()), static_cast<std::size_t>(montre.size()));
    texteEnAttente_ = !widget_;
    if (widget_) montrerTexte();
    texteChange();
}

void TMemo::montrerTexte() {
    auto* e = static_cast<QPlainTextEdit*>(widget_);
    const QString montre = QString::fromUtf16(montre_.data(), static_cast<qsizetype>(montre_.size()));
    // Chosen before the text goes in, so that a long run is never laid out in the slow mode.
    e->setWordWrapMode(aUnLongMot(montre) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Silences the textChanged lambda while the program fills the box: setText calls texteChange
    // itself, and a text shown late by rejouer is no change.
    enSetText_ = true;
    e->setPlainText(montre);
    enSetText_ = false;
    e->setReadOnly(readOnly_ || tronque_);
    texteEnAttente_ = false;
}

void TMemo::setReadOnly(bool r) {
    readOnly_ = r;
    if (widget_) static_cast<QPlainTextEdit*>(widget_)->setReadOnly(r || tronque_);
}

void TMemo::setWordWrap(bool w) {
    retourALaLigne_ = w;
    if (widget_) retourALaLigne(static_cast<QPlainTextEdit*>(widget_), w);
}

// Adds text at the end as typing would: a box that refuses the keyboard refuses this too, and
// textChanged fires, so the names that follow the memo are updated.
void TMemo::saisir(const Texte& t) {
    if (readOnly_ || tronque_ || !accessible()) return;
    auto* e = static_cast<QPlainTextEdit*>(qt());
    QTextCursor c = e->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(versQtLignes(t));
    // textCursor() gave a copy; without this the visible cursor would stay where it was.
    e->setTextCursor(c);
}

// ---- TEdit

TEdit::TEdit(TWinControl* parent) : TWinControl(parent, fabriquer) {}

QWidget* TEdit::fabriquer(TControl* c) { return new LigneEdition(c); }

void TEdit::rejouer() {
    TWinControl::rejouer();
    auto* e = static_cast<QLineEdit*>(widget_);
    // Set before the text, so that a masked entry is never in the box in clear.
    if (masque_) e->setEchoMode(QLineEdit::Password);
    if (!texte_.empty()) e->setText(versQt(texte_));
    // From here on the widget alone holds the text, and Text() reads it there.
    texte_ = Texte();
}

Texte TEdit::Text() const { return widget_ ? depuisQt(static_cast<QLineEdit*>(widget_)->text()) : texte_; }

void TEdit::setText(const Texte& t) {
    if (widget_) static_cast<QLineEdit*>(widget_)->setText(versQt(t));
    else texte_ = t;
}

void TEdit::setMasque(bool m) {
    masque_ = m;
    if (widget_) static_cast<QLineEdit*>(widget_)->setEchoMode(m ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::DblClick() {
    if (accessible()) declencher(OnDblClick, this);
}

// ---- TCheckBox

TCheckBox::TCheckBox(TWinControl* parent) : TWinControl(parent, fabriquer) {}

QWidget* TCheckBox::fabriquer(TControl* c) {
    auto* boite = new QCheckBox;
    if (QStyle* s = styleCasesAuZoom()) boite->setStyle(s);
    // clicked, not toggled: setChecked from the program must not run OnClick, which is why Click()
    // calls declencher itself.
    QObject::connect(boite, &QCheckBox::clicked, [c] { declencher(c->OnClick, c); });
    return boite;
}

void TCheckBox::rejouer() {
    TWinControl::rejouer();
    auto* b = static_cast<QCheckBox*>(widget_);
    if (!caption_.empty()) setCaption(caption_);
    if (coche_) b->setChecked(true);
}

// Qt takes a single & as the mark of a shortcut key, so each one is doubled: "a & b" is passed as
// "a && b" and shows as "a & b".
void TCheckBox::setCaption(const Texte& c) {
    caption_ = c;
    if (widget_)
        static_cast<QCheckBox*>(widget_)->setText(versQt(c).replace(QLatin1Char('&'), QLatin1String("&&")));
}

// A user's click changes the widget and not coche_, so the widget is asked as soon as there is
// one.
bool TCheckBox::Checked() const { return widget_ ? static_cast<QCheckBox*>(widget_)->isChecked() : coche_; }

void TCheckBox::setChecked(bool c) {
    coche_ = c;
    if (widget_) static_cast<QCheckBox*>(widget_)->setChecked(c);
}

void TCheckBox::Click() {
    if (!accessible()) return;
    setChecked(!Checked());
    declencher(OnClick, this);
}

// ---- TButton

TButton::TButton(TWinControl* parent) : TWinControl(parent, fabriquer) {}

TButton::TButton(TWinControl* parent, Fabrique fabrique) : TWinControl(parent, fabrique) {}

QWidget* TButton::fabriquer(TControl* c) {
    auto* b = new QPushButton;
    // Otherwise, in a dialog, Qt could make any focused button the default one, while the form
    // deals with Enter itself.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, [c] { static_cast<TButton*>(c)->presser(); });
    return b;
}

void TButton::rejouer() {
    TWinControl::rejouer();
    auto* b = static_cast<QPushButton*>(widget_);
    if (!caption_.empty()) b->setText(versQt(caption_));
    if (default_) b->setDefault(true);
}

void TButton::setCaption(const Texte& c) {
    caption_ = c;
    if (widget_) static_cast<QPushButton*>(widget_)->setText(versQt(c));
}

void TButton::setDefault(bool d) {
    default_ = d;
    if (widget_) static_cast<QPushButton*>(widget_)->setDefault(d);
}

void TButton::setCancel(bool c) { cancel_ = c; }

// The button's result goes to the form before OnClick, and is looked at again after it. A handler
// can thus put the form's ModalResult back to mrNone to keep a modal form open, or set one from a
// button that has none.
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

TBitBtn::TBitBtn(TWinControl* parent) : TButton(parent, fabriquer) {}

// Builds on TButton's widget, so the click connection is the same. The icon is scaled at the zoom
// in force when the widget is made.
QWidget* TBitBtn::fabriquer(TControl* c) {
    auto* b = static_cast<QPushButton*>(TButton::fabriquer(c));
    b->setIcon(iconeCoche());
    b->setIconSize(QSize(zoom::echelle(16), zoom::echelle(16)));
    return b;
}

void TBitBtn::rejouer() {
    TButton::rejouer();
    if (disposition_ != Disposition::GlyphAGauche) setDisposition(disposition_);
}

void TBitBtn::setDisposition(Disposition d) {
    disposition_ = d;
    // Right to left puts the picture after the caption.
    if (widget_) widget_->setLayoutDirection(d == Disposition::GlyphADroite ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---- TImage

TImage::TImage(TWinControl* parent) : TControl(parent, fabriquer) {}

TImage::~TImage() = default;

QWidget* TImage::fabriquer(TControl* c) {
    auto* l = new BoiteImage(c);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setScaledContents(false);
    return l;
}

void TImage::rejouer() {
    TControl::rejouer();
    afficher();
}

// With autoSize_, the picture's size replaces the one given by SetBounds, while the position is
// kept. Once the widget exists, its own geometry is the answer.
QRect TImage::geometrieAuZoom() const {
    QRect r = TControl::geometrieAuZoom();
    if (!widget_ && autoSize_ && largeurImage_ > 0) r.setSize(QSize(zoom::echelle(largeurImage_), zoom::echelle(hauteurImage_)));
    return r;
}

void TImage::montrer(QImage&& image) {
    largeurImage_ = image.width();
    hauteurImage_ = image.height();
    // The image's pixels become the pixmap's where the formats allow, and
    // the pixmap is shared with what the box shows at 100 %: no second copy.
    original_ = std::make_unique<QPixmap>(QPixmap::fromImage(std::move(image)));
    afficher();
    texteChange();
}

void TImage::setAutoSize(bool a) {
    autoSize_ = a;
    if (autoSize_ && largeurImage_ > 0 && widget_)
        widget_->resize(zoom::echelle(largeurImage_), zoom::echelle(hauteurImage_));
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
        if (bitmaps.contains(ext)) {
            // Decoded straight into the image the box shows: no second copy
            // of the pixels.
            const bool bon = dov::bmp::decoderVers(octetsLus, [&image](int largeur, int hauteur) -> std::uint32_t* {
                image = QImage(largeur, hauteur, QImage::Format_RGB32);
                // (Qt gives a null image when the memory is not there.)
                if (image.isNull()) throw std::bad_alloc();
                if (image.bytesPerLine() != qsizetype{largeur} * 4) return nullptr;
                return reinterpret_cast<std::uint32_t*>(image.bits());
            });
            if (!bon) image = QImage();
        } else {
            image = QImage::fromData(QByteArray::fromRawData(octetsLus.data(), static_cast<qsizetype>(octetsLus.size())));
        }
    } catch (const std::bad_alloc&) {
        // A picture within the caps can still meet a machine short of memory.
        throw EInvalidGraphic("Mémoire insuffisante pour l'image "_t + nom);
    }
    // The file's bytes go before the picture is made ready to show.
    octetsLus = {};
    std::string().swap(tampon);
    if (image.isNull()) throw EInvalidGraphic(nonValide);
    icone_ = 0;
    fichier_ = nom;
    montrer(std::move(image));
}

void TImage::dessinerUni(int largeur, int hauteur, TColor couleur) {
    QImage image(qMax(1, largeur), qMax(1, hauteur), QImage::Format_RGB32);
    image.fill(couleurQt(couleur));
    icone_ = 0;
    fichier_ = Texte();
    montrer(std::move(image));
}

void TImage::dessinerIconeProgramme(int taille) {
    // Drawn when it shows, at the size it shows at, rather than stretched.
    icone_ = qMax(1, taille);
    fichier_ = Texte();
    largeurImage_ = icone_;
    hauteurImage_ = icone_;
    original_.reset();
    afficher();
    texteChange();
}

// ---- file names

Texte trouverFichier(const Texte& nom) {
    const QString chemin = versQt(nom);
    // A name that exists as written is kept, so the search below is for names whose case differs
    // on disk.
    if (chemin.isEmpty() || QFileInfo::exists(chemin)) return nom;
#ifdef _WIN32
    const char* separateurs = "/\\";
#else
    const char* separateurs = "/";
#endif
    const std::size_t coupe = nom.octets().find_last_of(separateurs);
    // For "img/Photo.BMP", the folder is "img/" with its separator and the base "Photo.BMP"; an
    // entry "photo.bmp" then gives "img/photo.bmp". The folder's own name is not searched for and
    // must be right.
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
    // With no match, or with several such as "photo.bmp" and "PHOTO.bmp", nothing is chosen and
    // the name goes back as it came.
    if (n != 1) return nom;
    return dossier + depuisQt(trouve);
}

}  // namespace vcl
