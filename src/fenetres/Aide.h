#pragma once
// The help window: the help text of the question on screen when it opened.
#include "vcl/vcl.h"

namespace fenetres {

using namespace vcl;

class TForm3 : public TForm {
public:
    explicit TForm3(TForm* owner);
    TMemo* Memo1;
    TBitBtn* BitBtn1;
    void FormCreate(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
};

}  // namespace fenetres
