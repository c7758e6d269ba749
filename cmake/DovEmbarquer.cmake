# dov_embarquer(FICHIER SORTIE ESPACE FONCTION): writes SORTIE, a C++ source
# whose function ESPACE::FONCTION() returns the bytes of FICHIER as a
# std::span<const unsigned char>. Done at configure time (the file is an
# input of the configuration), and SORTIE is rewritten only when it changes,
# so nothing runs at build time and nothing depends on the host's tools.
function(dov_embarquer fichier sortie espace fonction)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${fichier}")
  file(READ "${fichier}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" hex "${hex}")
  get_filename_component(nom "${fichier}" NAME)
  file(CONFIGURE OUTPUT "${sortie}" CONTENT "// Made by cmake/DovEmbarquer.cmake from ${nom}; not to be edited.
#include <span>

namespace ${espace} {

namespace {
// One byte more, so that an empty file still makes an array.
const unsigned char kOctets[] = {
${hex}0x00
};
}  // namespace

std::span<const unsigned char> ${fonction}() { return {kOctets, sizeof kOctets - 1}; }

}  // namespace ${espace}
" @ONLY)
endfunction()
