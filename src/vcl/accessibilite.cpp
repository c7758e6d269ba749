#include "vcl/accessibilite.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

#include "vcl/controles.h"
#include "vcl/essai.h"
#include "vcl/passerelle.h"

namespace vcl {

namespace {

const char* const kEtiquette = "vcl.etiquette";
const char* const kAlerte = "vcl.alerte";

// Qt's own interface for a label fixes its role when a screen reader first
// asks, which may be before the program says the label is news: ours reads
// the role each time.
class InterfaceEtiquette : public QAccessibleWidget {
public:
    explicit InterfaceEtiquette(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}

    QAccessible::Role role() const override {
        if (!widget()->property(kAlerte).toBool()) return QAccessible::StaticText;
#ifdef _WIN32
        return QAccessible::AlertMessage;
#else
        // What the Linux screen readers speak as soon as it shows.
        return QAccessible::Notification;
#endif
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString nom = widget()->accessibleName();
            return nom.isEmpty() ? static_cast<const QLabel*>(widget())->text() : nom;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* fabrique(const QString& classe, QObject* objet) {
    if (classe != QLatin1String("QLabel")) return nullptr;
    auto* w = qobject_cast<QWidget*>(objet);
    if (!w || !w->property(kEtiquette).toBool()) return nullptr;
    return new InterfaceEtiquette(w);
}

}  // namespace

void preparerAccessibilite() {
    static const bool installee = [] {
        QAccessible::installFactory(fabrique);
        return true;
    }();
    (void)installee;
}

QString texteAccessible(const dov::Texte& t) {
    constexpr qsizetype kLongueurMax = 500;
    QString s = versQtLignes(t, static_cast<std::size_t>(kLongueurMax) + 1);
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s = s.trimmed();
    if (s.size() > kLongueurMax) {
        s.truncate(kLongueurMax);
        s += QChar(0x2026);
    }
    return s;
}

QLabel* nouvelleEtiquette() {
    auto* l = new QLabel;
    l->setProperty(kEtiquette, true);
    return l;
}

void marquerAlerte(QWidget* etiquette, bool alerte) { etiquette->setProperty(kAlerte, alerte); }

void annoncerAlerte(QWidget* etiquette, const dov::Texte& texte, bool dejaMontree) {
    if (essai::actif()) essai::annonces().push_back(texte);
    // A label not made yet is on no window on screen: nobody hears it.
    if (!etiquette || !QAccessible::isActive()) return;
    // The Linux bridge passes no alert event on: a label of that role that
    // shows again is what makes the screen reader speak it, also when only
    // its caption changed. Both happen within one event, so nothing flickers.
    if (dejaMontree && etiquette->isVisible()) {
        etiquette->hide();
        etiquette->show();
    }
    QAccessibleEvent evenement(etiquette, QAccessible::Alert);
    QAccessible::updateAccessibility(&evenement);
}

// ---- the controls' names

void TControl::setNomAccessible(const Texte& nom) {
    const QString n = texteAccessible(nom);
    const Texte t = depuisQt(n);
    if (t == nomAccessible_) return;
    nomAccessible_ = t;
    if (widget_) widget_->setAccessibleName(n);
}

void TControl::setDescriptionAccessible(const Texte& description) {
    const QString d = texteAccessible(description);
    const Texte t = depuisQt(d);
    if (t == descriptionAccessible_) return;
    descriptionAccessible_ = t;
    if (widget_) widget_->setAccessibleDescription(d);
}

Texte TControl::NomAccessible() const { return nomAccessible_; }

void TControl::nommerAccessible(std::function<Texte()> calcul, std::initializer_list<TControl*> sources) {
    for (TControl* s : sourcesNom_) std::erase(s->suiveurs_, this);
    sourcesNom_.assign(sources.begin(), sources.end());
    for (TControl* s : sourcesNom_) s->suiveurs_.push_back(this);
    calculNom_ = std::move(calcul);
    renommer();
}

void TControl::renommer() {
    if (calculNom_) setNomAccessible(calculNom_());
}

void TControl::texteChange() {
    for (TControl* s : suiveurs_) s->renommer();
}

void TLabel::setAlerte(bool a) {
    alerte_ = a;
    if (widget_) marquerAlerte(widget_, a);
}

void TWinControl::SetFocusAuClavier() { qt()->setFocus(Qt::ShortcutFocusReason); }

void TLabel::setFocalisable(bool f) {
    focalisable_ = f;
    if (widget_) widget_->setFocusPolicy(f ? Qt::TabFocus : Qt::NoFocus);
}

void TLabel::prendreFocus() {
    if (!focalisable_ || !visible_) return;
    materialiser();
    widget_->setFocusPolicy(Qt::TabFocus);
    widget_->setFocus(Qt::OtherFocusReason);
}

void TLabel::appliquerVisibilite(bool avant) {
    TControl::appliquerVisibilite(avant);
    if (alerte_ && visible_ && !avant) annoncerAlerte(widget_, caption_, false);
}

}  // namespace vcl
