#pragma once
// The Test menu of a catalogue that other stations change too.
#include "vcl/vcl.h"

namespace fenetres {

// The catalogue number of the Test menu entry just chosen, once the menu
// has been made to show the catalogue as it is now; 0 when that entry no
// longer exists (the teacher or pupil is told), -1 when Sender is no
// catalogue entry.
int numeroChoisi(vcl::TObject* Sender);

}  // namespace fenetres
