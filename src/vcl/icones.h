#pragma once
// The program's icon as drawn, and as kept: the window systems ask for it at
// a few sizes as soon as a window shows (X11 takes all of them), and drawing
// it there, "DOV" in four font sizes, cost more than the rest of the main
// window. Those sizes are drawn once by outils/generer_icone and kept as
// pixels in src/vcl/icone_programme.argb (each size in turn, t x t pixels of
// four bytes A, R, G, B, premultiplied, top row first); other sizes are drawn.
#include <QImage>
#include <QPixmap>
#include <span>

namespace vcl {

inline constexpr int kTaillesIconeGardees[] = {16, 24, 32, 48, 64, 128};

// The icon drawn at taille x taille pixels.
QPixmap dessinIconeProgramme(int taille);
// The icon as kept at that size; a null image for a size not kept.
QImage iconeProgrammeGardee(int taille);
// The pixels kept, as the build embeds them.
std::span<const unsigned char> octetsIconeGardee();

}  // namespace vcl
