#pragma once
// Reading aloud during a test, for pupils who read with difficulty (the
// voice: vcl/voix.h): F7 reads the question and its numbered answers, F8 the
// help text; F9 turns reading aloud on and off, Ctrl and F9 changes its rate;
// off until someone turns it on, and kept from one time to the next. Where
// no voice is there, the first key that needs one says so, once.
namespace fenetres {

class TForm1;

namespace lecture {

void lireQuestion(TForm1& f);
void lireAide(TForm1& f);
void basculer(TForm1& f);
void changerDebit(TForm1& f);

}  // namespace lecture
}  // namespace fenetres
