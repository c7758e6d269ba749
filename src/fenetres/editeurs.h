#pragma once
// The question editors open at one time, and what they allow the main
// window. An add editor appends to the list it was opened on when "OK" is
// pressed, so while one is open nothing may load, empty or replace that
// list: the Edition, Test and A propos menus stay disabled until the last
// add editor closes (a modification editor, which writes into the record it
// shows, keeps them), and a command that would replace the list waits for
// the teacher to finish the add editor rather than end it and lose what is
// typed there.
#include <vector>

namespace fenetres {

class TForm1;
class TForm2;

// The editor windows of the main window that are on screen.
std::vector<TForm2*> editeursOuverts(const TForm1& f);
// An add editor other than sauf is on screen.
bool ajoutOuvert(const TForm1& f, const TForm2* sauf = nullptr);

// The Edition, Test and A propos menus as the windows on screen allow: all
// three disabled while an add editor is open (other than fermant, which is
// closing); otherwise Edition as the access code left it, Test and A propos
// enabled, except that the access-code prompt holds both and the title prompt
// holds A propos.
void rendreMenus(TForm1& f, const TForm2* fermant = nullptr);

// A command that would load, empty or replace the list calls this first:
// while an add editor is open it tells the teacher to finish it and answers
// true (the command then does nothing).
bool attendreAjouts(TForm1& f);

// Closes the add editors in which nothing was typed: nothing is lost.
void fermerAjoutsVides(TForm1& f);

}  // namespace fenetres
