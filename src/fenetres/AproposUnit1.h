#pragma once
// The About dialog.
#include "fenetres/a_la_demande.h"
#include "vcl/vcl.h"

namespace fenetres {

using namespace vcl;

class TAboutBox : public TForm {
public:
    explicit TAboutBox(TForm* owner);
    TPanel* Panel1;
    TImage* ProgramIcon;
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Copyright;
    TLabel* Comments;
    TButton* OKButton;
};

// Made the first time "version" shows it, owned by the main window.
extern ALaDemande<TAboutBox> AboutBox;

}  // namespace fenetres
