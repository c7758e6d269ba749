#pragma once
// A test taken from the keyboard: keys 1 to 5 (main row or keypad) tick and
// untick the answer boxes shown, Enter is "suite", F1 is "Aide", F5 says the
// question and its answers again, F6 the three counts, F7 and F8 read the
// question and the help aloud, F9 turns reading aloud on or off (Ctrl: its
// rate; fenetres/lecture.h); a click on
// an answer's text ticks or unticks its box; the focus comes to the first
// answer box of each question. None of it works outside a test or while the
// code or title prompt is open.
namespace fenetres {

class TForm1;

namespace clavier {

// Binds the keys and the answers' texts (the main window's constructor).
void installer(TForm1& f);
// A question has just come on screen.
void questionMontree(TForm1& f);
// A test is on screen ("suite" shows) and no prompt is open.
bool enTest(const TForm1& f);

}  // namespace clavier
}  // namespace fenetres
