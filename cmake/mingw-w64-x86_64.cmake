# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which std::thread and std::mutex need), linked statically so that
# the executables run with no DLL beside them. Test executables run under
# Wine when it is installed.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# scripts/tester-windows.sh does this and runs the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DOV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DOV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DOV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${DOV_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DOV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, winpthreads and libgcc inside each executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(DOV_WINE wine)
  if(DOV_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DOV_WINE})
  endif()
endif()
