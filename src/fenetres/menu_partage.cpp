/*
 * Resolves the clicked entry against the catalogue and shows the resulting messages before
 * returning; a Sender of another type is passed on as null.
 */
#include "fenetres/menu_partage.h"

#include "fenetres/DOV03.h"
#include "questionnaire/catalogue.h"

namespace fenetres {

int numeroChoisi(vcl::TObject* Sender) {
    dov::Avis avis;
    const int i = dov::retrouverEntree(dynamic_cast<dov::EntreeTest*>(Sender), avis);
    for (const dov::Texte& m : avis) vcl::boiteInformation(m);
    return i;
}

}  // namespace fenetres
