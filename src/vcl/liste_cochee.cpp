/*
 * Shows tick boxes through a QListWidget: items_ keeps the texts, the widget alone holds the
 * ticks, and changes made by code mute its signals so that OnChange is left to user actions.
 */
#include "vcl/liste_cochee.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "vcl/passerelle.h"

namespace vcl {

TListeCochee::TListeCochee(TWinControl* parent) : TWinControl(parent, new QListWidget) {
    auto* l = static_cast<QListWidget*>(widget_);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(l, &QListWidget::itemChanged, [this](QListWidgetItem*) { declencher(OnChange, this); });
}

void TListeCochee::setItems(const std::vector<Texte>& items) {
    items_ = items;
    auto* l = static_cast<QListWidget*>(widget_);
    // Each item is already in the list when its flags and tick are set, which would run OnChange.
    const QSignalBlocker muet(l);
    l->clear();
    for (const Texte& t : items) {
        auto* e = new QListWidgetItem(versQt(t), l);
        e->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Qt draws no box for an item until it has a check state.
        e->setCheckState(Qt::Unchecked);
    }
}

bool TListeCochee::Checked(int i) const {
    auto* l = static_cast<QListWidget*>(widget_);
    const QListWidgetItem* e = i >= 0 && i < l->count() ? l->item(i) : nullptr;
    return e && e->checkState() == Qt::Checked;
}

void TListeCochee::setChecked(int i, bool c) {
    auto* l = static_cast<QListWidget*>(widget_);
    if (i < 0 || i >= l->count()) return;
    const QSignalBlocker muet(l);
    l->item(i)->setCheckState(c ? Qt::Checked : Qt::Unchecked);
}

void TListeCochee::basculer(int i) {
    if (!accessible() || i < 0 || i >= Count()) return;
    setChecked(i, !Checked(i));
    // setChecked muted the widget's signal, so the handler is run here, once.
    declencher(OnChange, this);
}

}  // namespace vcl
