#!/usr/bin/env bash
# Builds the Windows program, dov3.exe, from this Debian machine: one
# self-contained 64-bit executable (Qt, the C++ runtime and the program's
# icon, version information and Qt's French translations inside; no DLL
# beside it), built with MinGW-w64 and the project's flags, warnings as
# errors.
#
#   scripts/construire-windows.sh            Qt for Windows (once), then dov3.exe
#   scripts/construire-windows.sh --qt       Qt for Windows only
#   scripts/construire-windows.sh --chemin-qt   Qt for Windows only, then its
#                                            folder on the standard output
#
# Qt for Windows is built from Debian's own source package of the host Qt's
# exact version (apt-get source qt6-base; a deb-src entry for Debian's archive
# is added when the machine has none), static, with only what the program
# needs: Core, Gui, Widgets, the Windows platform plugin, the offscreen one
# (the command-line paths and the tests), Test; no SQL, network, OpenGL or
# D-Bus. The host Qt's tools (moc, rcc, uic) are used for that build. It goes
# OUTSIDE the clone, in ~/.cache/dov/qt-<version>-mingw-static-<hash of the
# options> (or $XDG_CACHE_HOME/dov/...), so that it is built once per
# machine: the first build takes about 18 minutes on 2 cores (6 on 8) and
# 2.5 GB of scratch space, removed afterwards; 110 MB stay.
#
# The program goes to build-windows-programme/dov3.exe.
# DOV_JOBS=N     build with N jobs (all cores by default)
# DOV_QT_WINDOWS=DIR   a Qt for Windows already built elsewhere
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${DOV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
qt_seulement=0
chemin_qt=0
for option in "$@"; do
    case "$option" in
        --qt) qt_seulement=1 ;;
        --chemin-qt) qt_seulement=1; chemin_qt=1 ;;
        *)
            echo "usage : $0 [--qt | --chemin-qt]" >&2
            exit 2
            ;;
    esac
done

# --chemin-qt: everything said goes to the error output, the folder alone
# to the standard output.
if [[ "$chemin_qt" == 1 ]]; then
    exec 3>&1 1>&2
fi

"$racine/scripts/installer-dependances.sh" --windows

# The host Qt: its version is the one built for Windows, and its tools are
# used by that build.
version_qt="$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)"
if [[ -z "$version_qt" ]]; then
    echo "construire-windows : Qt 6 (qt6-base-dev) n'est pas installé." >&2
    exit 1
fi
version_amont="${version_qt%%+*}"
version_amont="${version_amont%%-*}"
dossier_cmake_hote="$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")")"

# Everything that decides what Qt for Windows is: the hash of it names the
# cache, so that a change here makes a new build beside the old one.
chaine_qt='set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)'
options_qt=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
    -DQT_GENERATE_SBOM=OFF
    -DFEATURE_pkg_config=OFF
    # Everything Qt's own: nothing of the build machine's libraries.
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_libpng=OFF
    -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_icu=OFF
    # FreeType: the offscreen platform's fonts on Windows come from a
    # folder through it.
    -DFEATURE_freetype=ON
    # What the program does not use.
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_opengl=OFF
    -DFEATURE_dynamicgl=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    # The pictures a Moodle XML file carries may be JPEG or GIF, as on Linux:
    # Qt's own readers of them, built in.
    -DFEATURE_jpeg=ON
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_gif=ON
    -DFEATURE_sql_sqlite=OFF
    # Debian's source package leaves out the Wintab headers (their licence):
    # no tablet support.
    -DFEATURE_tabletevent=OFF
)
empreinte="$(printf '%s\n' "$version_qt" "$chaine_qt" "${options_qt[@]}" | sha256sum | cut -c1-12)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/dov"
qt_windows="${DOV_QT_WINDOWS:-$cache/qt-$version_amont-mingw-static-$empreinte}"

construire_qt() {
    local sources="$cache/sources-qt6-base-$version_qt" travail="$cache/travail-qt-$empreinte"
    local debut=$SECONDS
    echo "construire-windows : Qt $version_amont pour Windows n'est pas encore construit sur cette machine ;"
    echo "construire-windows : première construction dans $qt_windows (environ 18 minutes sur 2 cœurs, 2,5 Go d'espace de travail)."
    mkdir -p "$cache"

    # Debian's source package of exactly the host Qt's version.
    if [[ ! -f "$sources/CMakeLists.txt" ]]; then
        if ! apt-get source --print-uris "qt6-base=$version_qt" >/dev/null 2>&1 ||
           [[ -z "$(apt-get source --print-uris "qt6-base=$version_qt" 2>/dev/null | grep "orig")" ]]; then
            ajouter_sources_debian
        fi
        rm -rf "$sources.tmp"
        mkdir -p "$sources.tmp"
        (cd "$sources.tmp" && apt-get source -q "qt6-base=$version_qt")
        local deballe
        deballe="$(find "$sources.tmp" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -1)"
        if [[ -z "$deballe" ]]; then
            echo "construire-windows : les sources de qt6-base $version_qt n'ont pas pu être obtenues." >&2
            exit 1
        fi
        rm -rf "$sources"
        mv "$deballe" "$sources"
        rm -rf "$sources.tmp"
    fi

    rm -rf "$travail" "$qt_windows.tmp"
    mkdir -p "$travail"
    printf '%s\n' "$chaine_qt" >"$travail/chaine.cmake"
    cmake -S "$sources" -B "$travail" -G Ninja \
        "-DCMAKE_TOOLCHAIN_FILE=$travail/chaine.cmake" \
        "-DCMAKE_INSTALL_PREFIX=$qt_windows.tmp" \
        -DQT_HOST_PATH=/usr "-DQT_HOST_PATH_CMAKE_DIR=$dossier_cmake_hote" \
        "${options_qt[@]}" >"$travail/configuration.log" 2>&1 || {
        tail -60 "$travail/configuration.log" >&2
        echo "construire-windows : la configuration de Qt a échoué (journal : $travail/configuration.log)." >&2
        exit 1
    }
    cmake --build "$travail" -j "$jobs"
    cmake --install "$travail" >/dev/null
    rm -rf "$qt_windows"
    mv "$qt_windows.tmp" "$qt_windows"
    rm -rf "$travail"
    echo "construire-windows : Qt pour Windows construit en $(( (SECONDS - debut) / 60 )) min $(( (SECONDS - debut) % 60 )) s."
}

# A deb-src entry for Debian's own archive, beside the machine's deb entries
# (same addresses, suites and components), then the package lists again.
ajouter_sources_debian() {
    local fichier=/etc/apt/sources.list.d/dov-sources.sources
    local privilege=()
    if [[ "$(id -u)" != 0 ]]; then privilege=(sudo); fi
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        awk '
            /^Types:/ { print "Types: deb-src"; next }
            { print }
        ' /etc/apt/sources.list.d/debian.sources | "${privilege[@]}" tee "$fichier" >/dev/null
    elif [[ -f /etc/apt/sources.list ]]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            "${privilege[@]}" tee /etc/apt/sources.list.d/dov-sources.list >/dev/null
    else
        echo "construire-windows : aucune source apt n'a été trouvée pour y ajouter les sources de Debian." >&2
        exit 1
    fi
    echo "construire-windows : sources de Debian ajoutées à apt ($fichier) ; mise à jour de la liste des paquets..."
    "${privilege[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=300 update
}

# One build at a time on a machine: another run waits for it and uses it.
mkdir -p "$cache"
exec 9>"$cache/qt-$empreinte.verrou"
flock 9
if [[ ! -f "$qt_windows/lib/cmake/Qt6/Qt6Config.cmake" ]]; then
    construire_qt
else
    echo "construire-windows : Qt pour Windows déjà construit : $qt_windows"
fi
# Qt's French translations, from the host (qt6-translations-l10n): the
# program builds them in, and a static Qt for Windows has none of its own.
mkdir -p "$qt_windows/translations"
for qm in /usr/share/qt6/translations/qtbase_fr.qm; do
    if [[ -f "$qm" ]]; then cp -p "$qm" "$qt_windows/translations/"; fi
done

if [[ "$qt_seulement" == 1 ]]; then
    if [[ "$chemin_qt" == 1 ]]; then echo "$qt_windows" >&3; fi
    exit 0
fi


# The program, against that Qt, through Qt's own toolchain file (its host
# tools, its prefix searched), chained to the project's MinGW-w64 one.
construction="$racine/build-windows-programme"
# A folder configured against another Qt for Windows (built under other
# options) is configured afresh: CMake keeps the Qt it found first.
if [[ -f "$construction/construction/CMakeCache.txt" ]] &&
   ! grep -qxF "Qt6_DIR:PATH=$qt_windows/lib/cmake/Qt6" "$construction/construction/CMakeCache.txt"; then
    rm -rf "$construction/construction/CMakeCache.txt" "$construction/construction/CMakeFiles"
fi
configurer=(cmake -S "$racine" -B "$construction/construction" -DCMAKE_BUILD_TYPE=Release
            "-DCMAKE_TOOLCHAIN_FILE=$qt_windows/lib/cmake/Qt6/qt.toolchain.cmake"
            "-DQT_CHAINLOAD_TOOLCHAIN_FILE=$racine/cmake/mingw-w64-x86_64.cmake"
            "-DDOV_TRADUCTIONS_QT=/usr/share/qt6/translations/qtbase_fr.qm"
            -DDOV_WERROR=ON -DDOV_TESTS=OFF)
if [[ ! -f "$construction/construction/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
    configurer+=(-G Ninja)
fi
"${configurer[@]}"
cmake --build "$construction/construction" -j "$jobs" --target dov3
# The file a school gets: stripped of its debugging symbols.
mkdir -p "$construction/DOV"
x86_64-w64-mingw32-strip -o "$construction/DOV/dov3.exe" "$construction/construction/dov3.exe"

# One self-contained file: only Windows' own DLLs are imported.
dll_systeme='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comdlg32|imm32|winmm|ws2_32|uxtheme|dwmapi|version|winspool|shlwapi|setupapi|netapi32|userenv|wtsapi32|dwrite|d3d9|d3d11|dxgi|authz|mpr|msvcrt|uiautomationcore|shcore|comctl32|rpcrt4|bcrypt|crypt32|secur32|ntdll|api-ms-win-.*)\.dll$'
etrangeres="$(x86_64-w64-mingw32-objdump -p "$construction/DOV/dov3.exe" | awk '/DLL Name:/ { print tolower($3) }' |
              grep -Ev "$dll_systeme" || true)"
if [[ -n "$etrangeres" ]]; then
    echo "construire-windows : dov3.exe demande des DLL qui ne sont pas celles de Windows : $etrangeres" >&2
    exit 1
fi
echo "construire-windows : $construction/DOV/dov3.exe ($(( $(stat -c %s "$construction/DOV/dov3.exe") / 1024 / 1024 )) Mo, aucune DLL à côté)"
