#pragma once
// Base classes of our small form library: components with an owner and a
// name, the events, colours, fonts and the exceptions that handlers may raise.
// Nothing here includes Qt.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "questionnaire/texte.h"

namespace vcl {

using dov::Texte;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A key as the form library numbers it: the Windows virtual-key code. A key
// keeps its code whatever the keyboard's layout: the key marked 1 on the main
// row is '1' on an AZERTY keyboard too, with or without Shift.
using TCle = std::uint16_t;
namespace touches {
inline constexpr TCle Entree = 0x0D;
inline constexpr TCle Echap = 0x1B;
inline constexpr TCle F1 = 0x70;
// F1 to F12.
inline constexpr TCle fonction(int n) { return static_cast<TCle>(F1 + n - 1); }
inline constexpr TCle Pave0 = 0x60;  // the keypad's 0; its 1 to 9 follow
inline constexpr TCle PaveAjouter = 0x6B;
inline constexpr TCle PaveSoustraire = 0x6D;
inline constexpr TCle Plus = 0xBB;  // the main row's key of + (and =)
inline constexpr TCle Moins = 0xBD;
// '0' to '9' on the main row, and on the keypad.
inline constexpr TCle chiffre(int n) { return static_cast<TCle>('0' + n); }
inline constexpr TCle pave(int n) { return static_cast<TCle>(Pave0 + n); }
}  // namespace touches
// The modifiers held with a key.
struct TShiftState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};
// A key pressed: the handler sets Key to 0 when it has used it.
using TKeyEvent = std::function<void(TObject* Sender, TCle& Key, TShiftState Shift)>;

// A component is destroyed with its owner. Its name is also the object name
// of the Qt object underneath (Memo2, Tout1, ...).
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const Texte& Name() const { return name_; }
    virtual void setName(const Texte& name);
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int i) const { return components_[static_cast<std::size_t>(i)]; }
    // The owned component of that name, or nullptr.
    TComponent* FindComponent(const Texte& name) const;

protected:
    // Destroys the owned components, the last created first. Classes whose
    // Qt object holds those of their components call it before deleting it.
    void detruireComposants();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    Texte name_;
};

// Colours as RGB.
struct TColor {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const TColor&, const TColor&) = default;
};
inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clRed{255, 0, 0};
inline constexpr TColor clLime{0, 255, 0};
inline constexpr TColor clGreen{0, 128, 0};
inline constexpr TColor clPurple{128, 0, 128};
inline constexpr TColor clSilver{192, 192, 192};
inline constexpr TColor clWhite{255, 255, 255};
inline constexpr TColor clBtnFace{240, 240, 240};

// A font: family, character height in pixels at 96 dpi, colour, bold.
struct TFont {
    Texte Name = "MS Sans Serif";
    int Height = 11;
    TColor Color = clBlack;
    bool Bold = false;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// What a handler raises when the toolkit fails; the dispatcher shows Message
// in the error box.
class Exception : public std::exception {
public:
    explicit Exception(Texte message) : Message(std::move(message)), utf8_(Message.enUtf8()) {}
    const char* what() const noexcept override { return utf8_.c_str(); }
    Texte Message;

private:
    std::string utf8_;
};
class EFOpenError : public Exception {
    using Exception::Exception;
};
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

// Every event handler runs through here: an exception ends the handler, its
// message shows in the error box, and the program goes on. Qt never sees an
// exception.
void executer(const std::function<void()>& handler) noexcept;

}  // namespace vcl
