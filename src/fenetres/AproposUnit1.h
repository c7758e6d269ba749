#pragma once
// The About dialog.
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

extern TAboutBox* AboutBox;

}  // namespace fenetres
