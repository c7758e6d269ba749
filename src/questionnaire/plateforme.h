#pragma once
// The few file-system calls whose Windows form differs from the POSIX one,
// in one place. Everything else goes through std::filesystem.
#include <cstdio>
#include <filesystem>

#include "questionnaire/texte.h"

namespace dov {

// The path a name stands for. On Windows its Windows-1252 characters become
// UTF-16, whatever the machine's ANSI code page; elsewhere its bytes are
// taken as they are.
std::filesystem::path cheminFichier(const Texte& nom);

// Opens a file for reading in binary mode; nullptr when it cannot be opened
// (missing, no right, held by another program without sharing).
std::FILE* ouvrirEnLecture(const std::filesystem::path& p);

// Creates a new file for writing in binary mode; nullptr when it cannot,
// with errno EEXIST when something already has that name.
std::FILE* creerFichierNeuf(const std::filesystem::path& p);

// Writes what the stream holds to the file and the file to the disk, then
// closes it; false when any of this failed.
bool fermerSurDisque(std::FILE* f);

// Renames source to cible, replacing cible when it exists, in one step that
// is on the disk when this returns. False when it is refused (no right, a
// file that another program holds open without sharing on Windows); both
// files are then as they were.
bool remplacerFichier(const std::filesystem::path& source, const std::filesystem::path& cible);

// False when an existing file cannot be replaced because another program
// holds it open without sharing (Windows; a virus scanner, a backup tool,
// a spreadsheet); true otherwise, when remplacerFichier decides. Nothing on
// the file changes.
bool estRemplacable(const std::filesystem::path& p);

// Makes the names that renames gave in a folder durable: POSIX flushes the
// folder itself; on Windows each rename is written through already.
void synchroniserDossier(const std::filesystem::path& dossier);

}  // namespace dov
