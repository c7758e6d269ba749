/*
 * Loads Qt's French translations into the running application and takes over Qt's message output.
 * Once installerJournal has run, each message reaches recevoir, which formats it and, under one
 * mutex, appends it to the log file or, in test mode, keeps it in a memory list that
 * messagesJournal empties. The translation side is separate: it needs the application object
 * first, and remembers both its translator and where that came from.
 */
#include "vcl/francais.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLibraryInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <span>

#include "vcl/essai.h"

namespace vcl {
// Qt's French translations (qtbase_fr.qm) as the build found them; empty
// when the build machine had none (cmake/DovEmbarquer.cmake).
std::span<const unsigned char> octetsTraductionsQt();
}  // namespace vcl

namespace vcl::francais {

namespace {

// Kept inside a function so that it is built at first use, whatever the order in which other
// files' globals start.
std::string& origine() {
    static std::string o;
    return o;
}

QMutex& verrouJournal() {
    static QMutex m;
    return m;
}

std::vector<std::string>& memoire() {
    static std::vector<std::string> m;
    return m;
}

bool debogage() {
    const char* v = std::getenv("DOV_DEBOGAGE");
    return v && *v && std::string(v) != "0";
}

const char* genre(QtMsgType type) {
    switch (type) {
        case QtDebugMsg: return "debug";
        case QtInfoMsg: return "info";
        case QtWarningMsg: return "avertissement";
        case QtCriticalMsg: return "erreur";
        case QtFatalMsg: return "fatal";
    }
    return "?";
}

// Call with verrouJournal() held, since the static file is shared by the threads that log. If
// opening fails the line is dropped and the next message tries again.
void ecrireDansLeFichier(const QByteArray& ligne) {
    static QFile fichier;
    if (!fichier.isOpen()) {
        const QString chemin = QString::fromStdString(fichierJournal());
        QDir().mkpath(QFileInfo(chemin).absolutePath());
        // A log grown past 1 MB starts again: it is there for whoever looks
        // into a fault, not to fill the disk.
        QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
        // The size is looked at only when the file is opened, so a file that stays open goes on
        // growing past 1,048,576 bytes. A missing file has size 0 and is created in append mode.
        if (QFileInfo(chemin).size() > (1 << 20)) mode = QIODevice::WriteOnly | QIODevice::Truncate;
        fichier.setFileName(chemin);
        if (!fichier.open(mode)) return;
    }
    fichier.write(ligne);
    fichier.flush();
}

// Set while a message is being written: a message that the writing itself
// raises is dropped, never written through the lock held.
thread_local bool dansLeJournal = false;

// Qt may call this from several threads. Test mode stores the bare text, without time or kind, and
// drops what comes after 10000 entries.
void recevoir(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (dansLeJournal) return;
    dansLeJournal = true;
    const QByteArray ligne = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + " " + genre(type) +
                             " : " + message.toUtf8() + "\n";
    {
        QMutexLocker garde(&verrouJournal());
        if (!essai::actif()) ecrireDansLeFichier(ligne);
        else if (memoire().size() < 10000) memoire().push_back(message.toStdString());
    }
    dansLeJournal = false;
    if (debogage()) {
        std::fwrite(ligne.constData(), 1, static_cast<std::size_t>(ligne.size()), stderr);
        std::fflush(stderr);
    }
    // The abort comes last, so that the fatal message is already flushed to the log.
    if (type == QtFatalMsg) std::abort();
}

}  // namespace

bool chargerTraductionsQt() {
    static QTranslator* traducteur = nullptr;
    // Without an application object this returns false and remembers nothing, so a later call can
    // still succeed.
    if (traducteur || !QCoreApplication::instance()) return traducteur != nullptr;
    auto* t = new QTranslator(QCoreApplication::instance());
    const std::span<const unsigned char> embarquees = octetsTraductionsQt();
    const QString chemin =
        QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_fr.qm"));
    // Qt reads these bytes in place, without copying them, so they must outlive the translator.
    if (!embarquees.empty() && t->load(embarquees.data(), static_cast<int>(embarquees.size()))) {
        origine() = "programme";
    } else if (t->load(chemin)) {
        origine() = chemin.toStdString();
    } else {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    traducteur = t;
    return true;
}

std::string origineTraductionsQt() { return origine(); }

void installerJournal() {
    static bool installe = false;
    if (installe) return;
    installe = true;
    qInstallMessageHandler(recevoir);
}

std::string fichierJournal() {
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) cache = QDir::tempPath();
    return QDir(cache).filePath(QStringLiteral("dov/messages.log")).toStdString();
}

std::vector<std::string> messagesJournal() {
    QMutexLocker garde(&verrouJournal());
    std::vector<std::string> m;
    // The swap hands over the list and leaves an empty one, under the same lock recevoir takes to
    // add to it.
    m.swap(memoire());
    return m;
}

}  // namespace vcl::francais
