#pragma once
// Nothing a teacher typed is lost without a question: before a command that
// replaces or empties the list, or ends the program, the changes that no
// save has written yet are saved, dropped or kept, as the teacher answers.

namespace fenetres {

class TForm1;

// When the list holds changes that no save has written (or the modification
// editor holds typing not yet written back), asks once: save them, discard
// them or cancel; for "Tout", whose changes no save can keep, only discard or
// cancel. "Enregistrer" runs the save of "Enregistrer sur Disque", the typing
// on screen first written back. True when the command may go on: nothing to
// lose, discarded, or saved.
bool accepterPerteModifications(TForm1& f);

// Editing is being closed (a wrong code, or the code prompt used to lock it):
// when the list holds changes that no save has written, asks once whether to
// save them or not. No cancel: editing closes whatever the answer. For
// "Tout", whose changes no save can keep, says that they are dropped.
void enregistrerAvantFermetureEdition(TForm1& f);

}  // namespace fenetres
