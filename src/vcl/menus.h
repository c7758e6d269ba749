#pragma once
// Main menu and menu entries. An entry with children is a drop-down menu.
#include <vector>

#include "vcl/classes.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vcl {

class TForm;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    void setName(const Texte& name) override;  // also the Qt object name

    const Texte& Caption() const { return caption_; }
    // With mnemonics on (the default), "&" marks the mnemonic letter and
    // "&&" shows one "&". With them off, the caption shows exactly as given.
    void setCaption(const Texte& c);
    void setMnemoniques(bool m);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool e);

    TNotifyEvent OnClick;
    // A user's choice of this entry: runs OnClick through the dispatcher,
    // only when the entry and every menu above it are enabled and it is in a
    // menu.
    void Click();

    // Children, in menu order.
    void Add(TMenuItem* item);
    // Takes the child at index out of the menu; it is not destroyed.
    void Delete(int index);
    void Remove(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_[static_cast<std::size_t>(index)]; }
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Parent() const { return parent_; }

    QAction* action() const { return action_; }
    QMenu* menu() const { return menu_; }

private:
    friend class TMainMenu;
    void appliquerCaption();
    // Where the children's actions go: the menu bar for the top level.
    QWidget* conteneur();
    Texte caption_;
    bool enabled_ = true;
    bool mnemoniques_ = true;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    QAction* action_;
    QMenu* menu_ = nullptr;
    QMenuBar* barre_ = nullptr;  // set on the top level of a main menu
};

class TMainMenu : public TComponent {
public:
    // Becomes the owner's menu when the owner has none yet.
    explicit TMainMenu(TForm* owner);
    ~TMainMenu() override;
    void setName(const Texte& name) override;  // also the Qt object name
    // The top-level menus.
    TMenuItem* Items() const { return racine_; }
    QMenuBar* barre() const { return barre_; }

private:
    TMenuItem* racine_;
    QMenuBar* barre_;
};

}  // namespace vcl
