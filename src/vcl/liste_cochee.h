#pragma once
// A list of texts, each with a tick box the user ticks or unticks.
#include <vector>

#include "vcl/controles.h"

namespace vcl {

class TListeCochee : public TWinControl {
public:
    explicit TListeCochee(TWinControl* parent);
    // The entries, in order, all unticked.
    void setItems(const std::vector<Texte>& items);
    int Count() const { return static_cast<int>(items_.size()); }
    const Texte& Item(int i) const { return items_[static_cast<std::size_t>(i)]; }
    bool Checked(int i) const;
    // Setting a tick does not run OnChange.
    void setChecked(int i, bool c);
    // Runs when the user ticks or unticks an entry.
    TNotifyEvent OnChange;
    // A user's click on an entry's box (only when visible and enabled).
    void basculer(int i);

private:
    std::vector<Texte> items_;
};

}  // namespace vcl
