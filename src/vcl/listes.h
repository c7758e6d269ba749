#pragma once
// A drop-down list: the user chooses one of its entries.
#include <vector>

#include "vcl/controles.h"

namespace vcl {

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TWinControl* parent);
    // The entries, in order; the one chosen before stays chosen when it is
    // still there, otherwise the first is. OnChange does not run.
    void setItems(const std::vector<Texte>& items);
    const std::vector<Texte>& Items() const { return items_; }
    // The entry chosen (-1 when the list is empty); setting it does not run
    // OnChange.
    int ItemIndex() const;
    void setItemIndex(int i);
    // The entry chosen, empty when none.
    Texte Text() const;
    // Runs when the user chooses an entry.
    TNotifyEvent OnChange;
    // A user's choice (only when visible and enabled): the entry, then OnChange.
    void choisir(int i);

private:
    std::vector<Texte> items_;
};

}  // namespace vcl
