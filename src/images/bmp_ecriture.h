#pragma once
// Writing pictures as 24-bit Windows bitmaps, the one form that every reader
// of old catalogues (the earlier Windows program included) takes.
#include <string>

#include "images/bmp.h"

namespace dov::bmp {

// The bytes of a 24-bit bottom-up .bmp file of the picture (alpha dropped);
// an empty string when the picture has no pixels or is past kCoteMax or
// kPixelsMax.
std::string encoder24(const Image& image);

}  // namespace dov::bmp
