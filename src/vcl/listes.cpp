/*
 * Keeps the entries in items_ beside the Qt combo box, which holds the index chosen; the two lists
 * must stay in step, as Text() looks up the widget's index in items_.
 */
#include "vcl/listes.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "vcl/passerelle.h"

namespace vcl {

TComboBox::TComboBox(TWinControl* parent) : TWinControl(parent, new QComboBox) {
    auto* c = static_cast<QComboBox*>(widget_);
    c->setEditable(false);
    // activated comes only from a user's choice, not from setCurrentIndex().
    QObject::connect(c, &QComboBox::activated, [this](int) { declencher(OnChange, this); });
}

void TComboBox::setItems(const std::vector<Texte>& items) {
    const Texte avant = Text();
    items_ = items;
    auto* c = static_cast<QComboBox*>(widget_);
    // clear() and addItem() move the current index; their signals stay blocked until it is
    // settled.
    const QSignalBlocker muet(c);
    c->clear();
    int garde = items.empty() ? -1 : 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        c->addItem(versQt(items[i]));
        // With "b" chosen before, the new entries "a", "b" give index 1.
        if (items[i] == avant && garde == 0 && !avant.empty()) garde = static_cast<int>(i);
    }
    c->setCurrentIndex(garde);
}

int TComboBox::ItemIndex() const { return static_cast<QComboBox*>(widget_)->currentIndex(); }

void TComboBox::setItemIndex(int i) {
    if (i < -1 || i >= static_cast<int>(items_.size())) return;
    auto* c = static_cast<QComboBox*>(widget_);
    const QSignalBlocker muet(c);
    c->setCurrentIndex(i);
}

Texte TComboBox::Text() const {
    const int i = ItemIndex();
    return i >= 0 && i < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(i)] : Texte();
}

void TComboBox::choisir(int i) {
    if (!accessible() || i < 0 || i >= static_cast<int>(items_.size())) return;
    setItemIndex(i);
    declencher(OnChange, this);
}

}  // namespace vcl
