#include "fenetres/lecture.h"

#include <vector>

#include "fenetres/DOV03.h"
#include "fenetres/annonces.h"
#include "questionnaire/etat.h"
#include "vcl/voix.h"

namespace fenetres::lecture {

using namespace dov;
using namespace dov::litteraux;
namespace voix = vcl::voix;

namespace {

bool pasDeVoixDit = false;

// What the voice's result asks of the window: where no voice is there, the
// pupil is told so once in the run.
void apres(voix::Resultat r) {
    if (r != voix::Resultat::PasDeVoix || pasDeVoixDit) return;
    pasDeVoixDit = true;
    boiteInformation(
        "Aucune voix n'est installée sur cet ordinateur : la lecture à voix haute n'est pas possible."_t);
}

}  // namespace

void lireQuestion(TForm1& f) {
    if (!f.Memo1->Visible()) return;
    std::vector<Texte> textes{annonces::texteQuestion(f)};
    for (int i = 1; i <= 5; ++i)
        if (f.caseReponse(i)->Visible()) textes.push_back("Réponse "_t + enDecimal(i) + " : " + f.memoReponse(i)->Text());
    apres(voix::lire(textes));
}

void lireAide(TForm1& f) {
    if (!f.Button3->Visible()) return;
    const bool vide = aideCourante.octets().find_first_not_of(" \t\r\n") == std::string::npos;
    apres(voix::lire({vide ? "Cette question n'a pas de texte d'aide."_t : aideCourante}));
}

void basculer(TForm1& f) {
    const bool active = !voix::active();
    const Texte dit = active ? "Lecture à voix haute activée"_t : "Lecture à voix haute désactivée"_t;
    voix::setActive(active);
    // Said by the voice (when it is there) and to a screen reader.
    apres(voix::direToujours({dit}));
    annonces::dire(f, dit);
}

void changerDebit(TForm1& f) {
    // The next step, back to the slowest after the fastest.
    const double d = voix::debit();
    double suivant = voix::kDebits[0];
    for (double pas : voix::kDebits)
        if (pas > d + 1e-9) {
            suivant = pas;
            break;
        }
    voix::setDebit(suivant);
    const Texte dit = "Vitesse de lecture : "_t + voix::nomDuDebit(suivant);
    apres(voix::direToujours({dit}));
    annonces::dire(f, dit);
}

}  // namespace fenetres::lecture
