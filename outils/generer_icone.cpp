// Writes src/vcl/icone_programme.argb: the program's icon drawn at the sizes
// that the window systems ask for (vcl/icones.h), kept as pixels so that no
// start of the program has to draw it. Each size in turn, t x t pixels of four
// bytes A, R, G, B (premultiplied, as drawn), top row first.
//
// Usage: generer_icone SORTIE
//
// The drawing uses the fonts that scripts/installer-dependances.sh installs
// (DejaVu Sans for "DOV"); the build's test compares the output with the
// committed file.
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "vcl/icones.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage : generer_icone SORTIE\n");
        return 2;
    }
#ifdef _WIN32
    _putenv_s("QT_QPA_PLATFORM", "offscreen");
#else
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    QGuiApplication application(argc, argv);
    std::string octets;
    for (const int t : vcl::kTaillesIconeGardees) {
        const QImage image = vcl::dessinIconeProgramme(t).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < t; ++y) {
            const auto* ligne = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < t; ++x) {
                const QRgb p = ligne[x];
                for (int decalage : {24, 16, 8, 0}) octets += static_cast<char>((p >> decalage) & 0xFF);
            }
        }
    }
    std::ofstream sortie(argv[1], std::ios::binary);
    sortie.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    if (!sortie.flush()) {
        std::fprintf(stderr, "generer_icone : impossible d'écrire %s\n", argv[1]);
        return 1;
    }
    return 0;
}
