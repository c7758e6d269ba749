#pragma once

// What a process of this program does first on Windows, before Qt starts;
// nothing elsewhere.
//
//  - The arguments: the C runtime gives main() the command line in the
//    machine's ANSI code page, where "épreuve.pdf" may arrive as
//    "?preuve.pdf"; they are taken again from the UTF-16 command line and
//    given in UTF-8, as everywhere else in the program.
//  - The console: dov3.exe is a windowed program, started from cmd.exe or
//    PowerShell without a console of its own; a command-line path (an option
//    beginning with "--") borrows its parent's console, and its output there
//    is UTF-8 ("Code d'accès", not "Code d'acc├¿s"). Output already sent to
//    a file or a pipe stays there.
//  - The fonts: the offscreen platform (command-line paths, tests) reads its
//    fonts from a folder, the system's Fonts folder unless QT_QPA_FONTDIR
//    names another, so that the paper version embeds real glyphs.
namespace vcl {

void preparerProcessus(int& argc, char**& argv);

}  // namespace vcl
