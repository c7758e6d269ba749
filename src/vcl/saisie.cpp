/*
 * Asks for one line of text, from a modal dialog or, in test mode, from the test seam. Both paths
 * return false before valeur is written, so a cancelled box leaves the caller's text as it was.
 */
#include "vcl/saisie.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "vcl/essai.h"
#include "vcl/passerelle.h"

namespace vcl {

bool boiteSaisie(const dov::Texte& titre, const dov::Texte& invite, dov::Texte& valeur, int longueurMax) {
    if (essai::actif()) {
        essai::saisies().push_back({titre, invite, valeur});
        std::optional<dov::Texte> reponse = valeur;
        essai::prochaineSaisie(reponse);
        if (!reponse) return false;
        // No edit box limits the length here, so the cut is made by hand; a negative longueurMax
        // counts as 0, where the cast alone would make it huge.
        valeur = dov::Texte(reponse->octets().substr(0, static_cast<std::size_t>(std::max(0, longueurMax))));
        return true;
    }
    QDialog d(fenetreParente());
    d.setWindowTitle(versQt(titre));
    d.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* disposition = new QVBoxLayout(&d);
    auto* etiquette = new QLabel(versQt(invite), &d);
    // Keeps a prompt that looks like HTML from being drawn as rich text.
    etiquette->setTextFormat(Qt::PlainText);
    auto* ligne = new QLineEdit(versQt(valeur), &d);
    ligne->setMaxLength(longueurMax);
    ligne->selectAll();
    ligne->setMinimumWidth(260);
    etiquette->setBuddy(ligne);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    boutons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    QObject::connect(boutons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    disposition->addWidget(etiquette);
    disposition->addWidget(ligne);
    disposition->addWidget(boutons);
    // Comes after the widgets are added, since the size hint is worked out from them.
    d.setFixedSize(d.sizeHint());
    if (d.exec() != QDialog::Accepted) return false;
    valeur = depuisQt(ligne->text());
    return true;
}

}  // namespace vcl
