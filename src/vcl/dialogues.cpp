/*
 * Runs the save, choice and text-entry dialogs as blocking Qt dialogs, reads and writes whole
 * files, and owns the Qt application object of terminal commands. Each dialog asks the test seam
 * first: while that is active, the answer comes from there and no widget is made. Otherwise the
 * dialog lives on the stack, its widgets are its children and go with it, and a cancel comes back
 * as false or nullopt. Pictures go through the same bounded reader as the files a user names.
 */
#include "vcl/dialogues.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <cstdlib>

#include "vcl/controles.h"
#include "vcl/essai.h"
#include "vcl/francais.h"
#include "vcl/formes.h"
#include "vcl/passerelle.h"

namespace vcl {

namespace {

// Null until a main form is set; a dialog then opens as a window without a parent.
QWidget* parent() {
    if (Application && Application->MainForm()) return Application->MainForm()->fenetre();
    return nullptr;
}

// OK and "Annuler" in French whatever the system's language.
QDialogButtonBox* boutons(QDialog& d) {
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    b->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    b->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    QObject::connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    return b;
}

}  // namespace

// ---- TSaveDialog

TSaveDialog::TSaveDialog(TComponent* owner) : TComponent(owner) {}

bool TSaveDialog::Execute() {
    if (essai::actif()) return essai::repondreDialogueFichier(Filter, InitialDir, FileName);
    QString dossier = versQt(InitialDir);
    // A start folder that is empty or no longer exists gives way to the current one.
    if (dossier.isEmpty() || !QDir(dossier).exists()) dossier = QDir::currentPath();
    QFileDialog d(parent(), versQt(Title), dossier, filtreQt(Filter));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    if (!DefaultExt.empty()) d.setDefaultSuffix(versQt(DefaultExt));
    if (!FileName.empty()) d.selectFile(versQt(FileName));
    // On a cancel FileName keeps its earlier value, so a later call proposes it again.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    FileName = depuisQt(QDir::toNativeSeparators(d.selectedFiles().constFirst()));
    return true;
}

// ---- choices and prompts

std::optional<std::vector<int>> choisirOptions(const Texte& titre, const std::vector<GroupeChoix>& groupes) {
    // Starts as the preset choices, which gives one entry per group: the test answer when nothing
    // is queued, and the slots filled by index after OK.
    std::vector<int> choix;
    for (const GroupeChoix& g : groupes) choix.push_back(g.choisie);
    if (essai::actif()) {
        essai::formesModales().push_back(titre);
        // A queued cancel is returned too; only an empty queue falls through to the preset
        // choices.
        if (auto r = essai::prochainChoix()) return *r;
        return choix;
    }
    QDialog d(parent());
    d.setWindowTitle(versQt(titre));
    auto* disposition = new QVBoxLayout(&d);
    std::vector<QButtonGroup*> groupesQt;
    for (std::size_t i = 0; i < groupes.size(); ++i) {
        auto* boite = new QGroupBox(versQt(groupes[i].titre), &d);
        auto* colonne = new QVBoxLayout(boite);
        auto* groupe = new QButtonGroup(boite);
        for (std::size_t k = 0; k < groupes[i].options.size(); ++k) {
            auto* option = new QRadioButton(versQt(groupes[i].options[k]), boite);
            // Object names count from 1 but button ids from 0: the second option of the first
            // group is "Choix1_2" with id 1.
            option->setObjectName(QStringLiteral("Choix%1_%2").arg(i + 1).arg(k + 1));
            option->setChecked(static_cast<int>(k) == groupes[i].choisie);
            option->setEnabled(static_cast<int>(k) != groupes[i].indisponible);
            groupe->addButton(option, static_cast<int>(k));
            colonne->addWidget(option);
        }
        groupesQt.push_back(groupe);
        disposition->addWidget(boite);
    }
    disposition->addWidget(boutons(d));
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    // The id is the option's index within its group, or -1 if no button is checked.
    for (std::size_t i = 0; i < groupesQt.size(); ++i) choix[i] = groupesQt[i]->checkedId();
    return choix;
}

std::optional<Texte> saisirTexte(const Texte& titre, const Texte& libelle, const Texte& valeur) {
    if (essai::actif()) {
        essai::formesModales().push_back(titre);
        if (auto r = essai::prochaineSaisie()) return *r;
        return valeur;
    }
    QDialog d(parent());
    d.setWindowTitle(versQt(titre));
    auto* disposition = new QVBoxLayout(&d);
    auto* etiquette = new QLabel(versQt(libelle), &d);
    // Plain text, so that a "<" in the label is shown and not taken for markup.
    etiquette->setTextFormat(Qt::PlainText);
    etiquette->setWordWrap(true);
    auto* champ = new QLineEdit(versQt(valeur), &d);
    champ->setObjectName(QStringLiteral("Saisie"));
    champ->setMinimumWidth(420);
    disposition->addWidget(etiquette);
    disposition->addWidget(champ);
    disposition->addWidget(boutons(d));
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    // An emptied field confirmed with OK gives an empty text, which differs from the nullopt of a
    // cancel.
    return depuisQt(champ->text());
}

// ---- files the user names

std::optional<std::string> lireFichierUtilisateur(const Texte& chemin, std::size_t max) {
    QFile f(versQt(chemin));
    if (!f.open(QIODevice::ReadOnly) || static_cast<std::size_t>(f.size()) > max) return std::nullopt;
    // One byte more than allowed is asked for, since the file may have grown after its size was
    // checked: with max 10 and 12 bytes now present, 11 are read and the file is refused.
    const QByteArray octets = f.read(static_cast<qint64>(max) + 1);
    if (static_cast<std::size_t>(octets.size()) > max) return std::nullopt;
    return octets.toStdString();
}

bool ecrireFichierUtilisateur(const Texte& chemin, const std::string& octets) {
    QSaveFile f(versQt(chemin));
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(octets.data(), static_cast<qint64>(octets.size())) != static_cast<qint64>(octets.size())) {
        // After a short write the temporary file is dropped, so the existing file stays as it was.
        f.cancelWriting();
        return false;
    }
    // The target is replaced only here; a failure at this last step also returns false.
    return f.commit();
}

std::optional<std::string> lireImageDuDossier(const Texte& nom) {
    // No picture of a questionnaire comes near this.
    constexpr std::size_t kTailleMax = std::size_t{256} << 20;
    // The limit is 268435456 bytes (256 MiB); a larger picture gives nullopt.
    return lireFichierUtilisateur(trouverFichier(nom), kTailleMax);
}

// ---- the terminal's application object

ApplicationConsole::ApplicationConsole(int& argc, char** argv) {
    francais::installerJournal();
    // Qt allows one application object: an existing one is used as it is, and app_ stays null so
    // that the destructor deletes nothing.
    if (QCoreApplication::instance()) return;
    // No window is shown: a screen, even one out of reach, is not needed.
#ifdef _WIN32
    _putenv_s("QT_QPA_PLATFORM", "offscreen");
#else
    // Set before the object is built, because Qt picks its platform during construction; the 1
    // replaces a value already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    // Qt keeps the reference to argc and the argv pointer, so both must outlive this object.
    app_ = new QGuiApplication(argc, argv);
    // The readers' messages (XML, pictures) come in French.
    francais::chargerTraductionsQt();
}

ApplicationConsole::~ApplicationConsole() { delete app_; }

Texte dossierDocuments() {
    QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system may name a documents folder that was never created, hence the test that it
    // exists.
    if (d.isEmpty() || !QDir(d).exists()) d = QDir::homePath();
    return Texte::depuisUtf8(QDir::toNativeSeparators(d).toStdString());
}

}  // namespace vcl
