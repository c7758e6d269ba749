#include "vcl/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>

#include "vcl/formes.h"
#include "vcl/passerelle.h"

namespace vcl {

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(new QAction) {
    QObject::connect(action_, &QAction::triggered, [this] { declencher(OnClick, this); });
}

// Owned components go first, while items_ is intact, since each one still attached calls Remove()
// on its parent. Children owned elsewhere survive and are only detached, so that they do not call
// back into a dead parent.
TMenuItem::~TMenuItem() {
    detruireComposants();
    if (parent_) parent_->Remove(this);
    for (TMenuItem* enfant : items_) enfant->parent_ = nullptr;
    items_.clear();
    delete action_;  // leaves every menu that shows it
    delete menu_;
}

void TMenuItem::setName(const Texte& name) {
    TComponent::setName(name);
    action_->setObjectName(versQt(name));
    if (menu_) menu_->setObjectName(versQt(name));
}

void TMenuItem::setCaption(const Texte& c) {
    caption_ = c;
    appliquerCaption();
}

void TMenuItem::setMnemoniques(bool m) {
    mnemoniques_ = m;
    appliquerCaption();
}

void TMenuItem::appliquerCaption() {
    QString texte = versQt(caption_);
    // Qt reads "&" as the mnemonic mark: doubled, it shows as typed.
    if (!mnemoniques_) texte.replace(QLatin1Char('&'), QLatin1String("&&"));
    // A caption of one "-" is a separator line, as in the form library. The
    // caption stays "-", but the line carries no text: Qt's styles draw a
    // separator's text at its left.
    const bool separateur = mnemoniques_ && caption_ == "-";
    action_->setSeparator(separateur);
    action_->setText(separateur ? QString() : texte);
    if (menu_) menu_->setTitle(texte);
}

void TMenuItem::setEnabled(bool e) {
    enabled_ = e;
    action_->setEnabled(e);
}

// Does nothing for an entry outside a menu, or when it or an entry above it is disabled.
void TMenuItem::Click() {
    if (!parent_) return;
    for (const TMenuItem* m = this; m; m = m->parent_)
        if (!m->enabled_) return;
    declencher(OnClick, this);
}

// The submenu is made when first needed, so an entry without children stays a plain command.
QWidget* TMenuItem::conteneur() {
    if (barre_) return barre_;
    if (!menu_) {
        menu_ = new QMenu;
        menu_->setObjectName(versQt(Name()));
        menu_->setTitle(action_->text());
        action_->setMenu(menu_);
    }
    return menu_;
}

void TMenuItem::Add(TMenuItem* item) {
    if (!item || item == this) return;
    // An entry has one parent at a time: adding it elsewhere moves it.
    if (item->parent_) item->parent_->Remove(item);
    items_.push_back(item);
    item->parent_ = this;
    conteneur()->addAction(item->action_);
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    TMenuItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
    conteneur()->removeAction(item->action_);
}

void TMenuItem::Remove(TMenuItem* item) {
    const int i = IndexOf(item);
    if (i >= 0) Delete(i);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// ---- TMainMenu

TMainMenu::TMainMenu(TForm* owner) : TComponent(owner), barre_(new QMenuBar) {
    barre_->setNativeMenuBar(false);  // inside the window, as on Windows
    racine_ = new TMenuItem(this);
    racine_->barre_ = barre_;
    if (owner && !owner->Menu()) owner->setMenu(this);
}

TMainMenu::~TMainMenu() {
    // This must come before the bar is deleted: an entry being destroyed leaves its parent through
    // Delete(), which may still use the bar.
    detruireComposants();  // the top level entry
    delete barre_;         // the window lets go of it when it goes
}

void TMainMenu::setName(const Texte& name) {
    TComponent::setName(name);
    barre_->setObjectName(versQt(name));
}

}  // namespace vcl
