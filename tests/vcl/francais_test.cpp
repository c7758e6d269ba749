// Qt's own texts in French (the file chooser, the text boxes' context menu,
// the standard buttons) and Qt's messages kept out of the user's sight.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/support.h"
#include "vcl/controles.h"
#include "vcl/essai.h"
#include "vcl/formes.h"
#include "vcl/francais.h"

// Readable failures.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace vcl;

// Qt puts the shortcut after a tab in an action's text, so "Cop&ier\tCtrl+C" gives "Cop&ier";
// separators have no text and are left out.
QStringList textes(const QMenu& menu) {
    QStringList t;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator()) t << a->text().section(QLatin1Char('\t'), 0, 0);
    return t;
}

TEST(Francais, LesTraductionsDeQtSontCellesDuProgramme) {
    // Loaded by the application at its start, from the copy built in.
    EXPECT_TRUE(francais::chargerTraductionsQt());
    // The origin is checked too, because translations found on the machine could make the other
    // tests pass here and fail elsewhere.
    EXPECT_EQ(francais::origineTraductionsQt(), "programme");
}

TEST(Francais, LeSelecteurDeFichiersParleFrancais) {
    QFileDialog d(nullptr, QStringLiteral("Choisir une image"));
    // The system's own dialog has no Qt widgets inside, so the labels looked up below would not
    // exist.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    const auto libelle = [&d](const char* nom) {
        // These are the object names Qt gives inside its dialog. One that is not found gives
        // "(absent)", a readable failure instead of a null pointer.
        const QLabel* l = d.findChild<QLabel*>(QString::fromLatin1(nom));
        return l ? l->text() : QStringLiteral("(absent)");
    };
    EXPECT_EQ(libelle("lookInLabel"), QStringLiteral("Voir dans :"));
    EXPECT_EQ(libelle("fileNameLabel"), QStringLiteral("&Nom de fichier :"));
    EXPECT_EQ(libelle("fileTypeLabel"), QStringLiteral("Fichiers de type :"));
    const QDialogButtonBox* boutons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(boutons, nullptr);
    ASSERT_NE(boutons->button(QDialogButtonBox::Open), nullptr);
    EXPECT_EQ(boutons->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Ouvrir"));
    EXPECT_EQ(boutons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
}

TEST(Francais, LeMenuContextuelDesZonesDeTexteParleFrancais) {
    TForm forme{nullptr};
    auto* memo = new TMemo(&forme);
    auto* zone = qobject_cast<QPlainTextEdit*>(memo->widget());
    ASSERT_NE(zone, nullptr);
    zone->setPlainText(QStringLiteral("texte"));
    // createStandardContextMenu leaves the menu to its caller. Declared after the form, it is
    // deleted before the text box it belongs to.
    std::unique_ptr<QMenu> menu(zone->createStandardContextMenu());
    // The whole list is compared in order, with the & that marks each access key, so one entry
    // left untranslated is enough to fail.
    EXPECT_EQ(textes(*menu), (QStringList{QStringLiteral("&Annuler"), QStringLiteral("&Rétablir"),
                                          QStringLiteral("Co&uper"), QStringLiteral("Cop&ier"),
                                          QStringLiteral("Co&ller"), QStringLiteral("Supprimer"),
                                          QStringLiteral("Tout sélectionner")}));
    auto* edit = new TEdit(&forme);
    auto* ligne = qobject_cast<QLineEdit*>(edit->widget());
    ASSERT_NE(ligne, nullptr);
    std::unique_ptr<QMenu> menuLigne(ligne->createStandardContextMenu());
    EXPECT_TRUE(textes(*menuLigne).contains(QStringLiteral("Tout sélectionner")));
    EXPECT_FALSE(textes(*menuLigne).contains(QStringLiteral("Select All")));
}

TEST(Francais, LesBoutonsStandardParlentFrancais) {
    QMessageBox boite;
    boite.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(boite.button(QMessageBox::Yes)->text(), QStringLiteral("&Oui"));
    EXPECT_EQ(boite.button(QMessageBox::No)->text(), QStringLiteral("&Non"));
    EXPECT_EQ(boite.button(QMessageBox::Cancel)->text(), QStringLiteral("Annuler"));
}

// A PNG of one pixel whose text chunk has a wrong checksum: libpng warns,
// and Qt's picture plugin passes the warning on as one of its messages.
QByteArray pngAvecUnMorceauAbime() {
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    QByteArray morceau;
    // The length is given because the text holds a zero byte, where the constructor would
    // otherwise stop: 4 bytes of chunk type, 3 of keyword, the zero and 6 of value make 14.
    const QByteArray texte("tEXtCle\0valeur", 14);
    // A PNG length counts the data without the type, here 14 - 4 = 10, and is written high byte
    // first: 00 00 00 0A.
    const quint32 longueur = static_cast<quint32>(texte.size() - 4);
    for (int i = 3; i >= 0; --i) morceau += static_cast<char>((longueur >> (8 * i)) & 0xff);
    morceau += texte;
    morceau += QByteArray("\x01\x02\x03\x04", 4);  // not its CRC
    // The signature takes 8 bytes and IHDR 25 (length 4, type 4, data 13, checksum 4), so the
    // chunk goes in at offset 33, before the pixels.
    octets.insert(8 + 25, morceau);                  // after the signature and IHDR
    return octets;
}

TEST(Francais, LesMessagesDeQtVontAuJournalPasALEcran) {
    // The result is dropped on purpose: the call takes out what earlier tests left, so that
    // journal[0] below is this test's first message.
    francais::messagesJournal();
    ::testing::internal::CaptureStderr();
    qWarning("Un message de Qt en anglais");
    QImage image;
    // The picture still loads: a text chunk is optional to a PNG reader, so its wrong checksum
    // gives a warning and not a failure.
    EXPECT_TRUE(image.loadFromData(pngAvecUnMorceauAbime(), "PNG"));
    const std::string surLaSortie = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(surLaSortie, "");
    const std::vector<std::string> journal = francais::messagesJournal();
    // An ASSERT, because journal[0] must not be read when the journal is empty.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "Un message de Qt en anglais");
    bool libpng = false;
    // rfind with position 0 only asks whether the message begins with "libpng"; the exact wording
    // is left to the library.
    for (const std::string& m : journal) libpng = libpng || m.rfind("libpng", 0) == 0;
    EXPECT_TRUE(libpng) << "libpng's warning went elsewhere";
}

#ifndef _WIN32
// (The cache folder is taken from XDG_CACHE_HOME on Linux only.)
TEST(Francais, HorsDesEssaisLeJournalEstUnFichierDuCacheEtLaSortieSurDemande) {
    // A fresh folder makes the log start empty, and it takes the log away at the end of the test.
    dov::essais::DossierTemporaire dossier;
    const std::string cache = (dossier.chemin() / "cache").string();
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    EXPECT_EQ(francais::fichierJournal(), cache + "/dov/messages.log");
    // Outside test mode messages go to the file instead of the list in memory. activer() below
    // puts the mode back, which the other tests need.
    essai::desactiver();
    ::testing::internal::CaptureStderr();
    qWarning("premier message");
    ::setenv("DOV_DEBOGAGE", "1", 1);
    // The variable is set between the two messages, so it has to be looked up for each message and
    // not once at the start.
    qWarning("second message");
    ::unsetenv("DOV_DEBOGAGE");
    const std::string surLaSortie = ::testing::internal::GetCapturedStderr();
    essai::activer();
    ::unsetenv("XDG_CACHE_HOME");
    std::ifstream f(cache + "/dov/messages.log");
    std::stringstream lu;
    lu << f.rdbuf();
    // Both messages must be in the file, whether or not the error output was asked for.
    EXPECT_NE(lu.str().find("avertissement : premier message\n"), std::string::npos) << lu.str();
    EXPECT_NE(lu.str().find("avertissement : second message\n"), std::string::npos) << lu.str();
    // The error output only while DOV_DEBOGAGE is set.
    EXPECT_EQ(surLaSortie.find("premier message"), std::string::npos) << surLaSortie;
    EXPECT_NE(surLaSortie.find("avertissement : second message\n"), std::string::npos) << surLaSortie;
}
#else
// On Windows the cache folder is the account's, under its local application
// data, where Qt keeps an application's cache; Qt's test mode puts it in a
// folder of the tests' own.
TEST(Francais, HorsDesEssaisLeJournalEstUnFichierDuCacheEtLaSortieSurDemande) {
    // Must come before the folder is asked for, since it changes the answer of writableLocation.
    QStandardPaths::setTestModeEnabled(true);
    const std::string cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString();
    ASSERT_FALSE(cache.empty());
    const std::string journal = francais::fichierJournal();
    EXPECT_EQ(journal, cache + "/dov/messages.log");
    const auto lire = [&journal] {
        // Binary, so that sizes count real bytes. The "\n" looked for below must then follow the
        // message directly, with no CR before it in the file.
        std::ifstream f(journal, std::ios::binary);
        std::stringstream lu;
        lu << f.rdbuf();
        return lu.str();
    };
    // This folder outlives the test, so the log may hold the messages of earlier runs. Only what
    // comes after this length is checked; with no file yet it is 0.
    const std::size_t avant = lire().size();
    essai::desactiver();
    ::testing::internal::CaptureStderr();
    qWarning("premier message");
    qputenv("DOV_DEBOGAGE", "1");
    qWarning("second message");
    qunsetenv("DOV_DEBOGAGE");
    const std::string surLaSortie = ::testing::internal::GetCapturedStderr();
    essai::activer();
    // The path was kept in journal, so the reading below still finds the test folder's log after
    // the mode is off.
    QStandardPaths::setTestModeEnabled(false);
    const std::string ecrit = lire().substr(avant);
    EXPECT_NE(ecrit.find("avertissement : premier message\n"), std::string::npos) << ecrit;
    EXPECT_NE(ecrit.find("avertissement : second message\n"), std::string::npos) << ecrit;
    EXPECT_EQ(surLaSortie.find("premier message"), std::string::npos) << surLaSortie;
    EXPECT_NE(surLaSortie.find("avertissement : second message\n"), std::string::npos) << surLaSortie;
}
#endif

}  // namespace
