#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that DOV needs to build, test, take
# screenshots and (later) fuzz, when they are missing.
#
#   scripts/installer-dependances.sh            installs what is missing
#   scripts/installer-dependances.sh --verifier only says what is missing
#                                               (exit 1 when something is)
#   scripts/installer-dependances.sh --essais   also what the tests alone
#                                               need (scripts/tester.sh):
#                                               LibreOffice Calc, headless
#   scripts/installer-dependances.sh --windows  also what the Windows leg
#                                               needs (scripts/tester-windows.sh,
#                                               CI): MinGW-w64, Wine, the
#                                               GoogleTest sources
#
# Works on Debian 12 and Ubuntu 22.04 / 24.04. Nothing is asked of the network
# when everything is already there: "apt-get update" runs once, and only when
# something has to be installed. As root apt-get runs directly, otherwise
# through sudo; when neither is possible the exact command is printed.
# DOV_SANS_INSTALLATION=1 skips this script entirely (for machines whose
# packages are managed some other way).
set -euo pipefail

if [[ "${DOV_SANS_INSTALLATION:-0}" == 1 ]]; then
    exit 0
fi

verifier_seulement=0
windows=0
essais=0
for option in "$@"; do
    case "$option" in
        --verifier) verifier_seulement=1 ;;
        --essais) essais=1 ;;
        --windows) windows=1 ;;
        *)
            echo "usage : $0 [--verifier] [--essais] [--windows]" >&2
            exit 2
            ;;
    esac
done

# One entry per need. "a|b|c": the first of these names that the distribution
# offers (the names differ between releases). A leading "?" marks a need that
# may be missing from a release without stopping anything.
besoins=(
    build-essential
    cmake
    ninja-build
    qt6-base-dev
    # Qt's own French texts (file chooser, context menus, standard buttons),
    # built into the program and read at start-up.
    qt6-translations-l10n
    libgl-dev
    libgtest-dev
    libgmock-dev
    # Fonts, so that text shows on a bare machine and under Xvfb.
    fonts-dejavu-core
    fonts-liberation
    # Screenshots of the real windows.
    xvfb
    xauth
    # The paper version's tests read the PDF back (pdftotext, pdfinfo).
    poppler-utils
    # The screen reader's proof (scripts/orca-test.sh): Orca with the
    # accessibility bus, a session bus, speech-dispatcher speaking with
    # espeak-ng, and the keys typed with xdotool.
    orca
    at-spi2-core
    "dbus-daemon|dbus"
    speech-dispatcher
    speech-dispatcher-espeak-ng
    espeak-ng
    xdotool
    # Reading aloud: Qt's text-to-speech (its CMake package needs the QML
    # one's) and its speech-dispatcher plugin.
    qt6-speech-dev
    qt6-declarative-dev
    qt6-speech-speechd-plugin
    # Fuzzing: clang and its sanitizer runtimes (libFuzzer). Debian 12 and
    # Ubuntu 24.04 have libclang-rt-dev; Ubuntu 22.04 ships the runtimes in
    # libclang-common-14-dev, which clang already brings there.
    clang
    "?libclang-rt-dev|libclang-rt-14-dev|libclang-common-14-dev"
)
if [[ "$essais" == 1 ]]; then
    besoins+=(
        # The results files and the spreadsheet of questions are read back
        # by LibreOffice Calc's own CSV import, headless
        # (tests/fenetres/tableur_test.cpp, tests/echange); no window, no Java.
        "libreoffice-calc-nogui|libreoffice-calc"
    )
fi
if [[ "$windows" == 1 ]]; then
    besoins+=(
        # The data library and its tests cross-built for Windows (the posix
        # thread model, for std::thread) and run under Wine (64 bits only:
        # no i386 architecture is needed); GoogleTest is built from its
        # sources with that compiler.
        g++-mingw-w64-x86-64-posix
        wine
        wine64
        googletest
        # The whole program for Windows (scripts/construire-windows.sh): Qt
        # built from Debian's source package (apt-get source needs
        # dpkg-dev), Qt's French translations built into dov3.exe, the
        # installer (NSIS), the keys of the end-to-end run under Wine on Xvfb
        # (xdotool), the paper version's fonts read back (pdffonts), the
        # screen read back to find the program's boxes and for its
        # screenshots (xwd, ImageMagick's convert).
        dpkg-dev
        qt6-translations-l10n
        nsis
        xdotool
        x11-apps
        imagemagick
        zip
    )
fi

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "installer-dependances : ce système n'a pas apt-get ; installez vous-même CMake, un compilateur C++20, Qt 6 (Widgets), GoogleTest, Google Benchmark et les polices DejaVu." >&2
    exit 0
fi

est_installe() {
    [[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)" == installed ]]
}

# True when apt knows a version of the package that it could install.
est_disponible() {
    local candidat
    candidat="$(apt-cache policy -- "$1" 2>/dev/null | awk '$1 == "Candidate:" { print $2 }')"
    [[ -n "$candidat" && "$candidat" != "(none)" ]]
}

# The needs that no installed package satisfies yet.
manquants=()
for besoin in "${besoins[@]}"; do
    noms="${besoin#\?}"
    satisfait=0
    IFS='|' read -r -a alternatives <<<"$noms"
    for nom in "${alternatives[@]}"; do
        if est_installe "$nom"; then
            satisfait=1
            break
        fi
    done
    if [[ "$satisfait" == 0 ]]; then
        manquants+=("$besoin")
    fi
done

if [[ "${#manquants[@]}" == 0 ]]; then
    exit 0
fi

# How apt-get can be run here: directly, through sudo, or not at all.
privilege=()
peut_installer=1
if [[ "$(id -u)" != 0 ]]; then
    if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [[ -t 0 ]]; }; then
        privilege=(sudo)
    else
        peut_installer=0
    fi
fi

# The package to install for a need: the first alternative that apt offers
# ("" for an optional need that this release does not have).
choisir() {
    local besoin="$1" noms nom
    noms="${besoin#\?}"
    IFS='|' read -r -a alternatives <<<"$noms"
    for nom in "${alternatives[@]}"; do
        if est_disponible "$nom"; then
            echo "$nom"
            return
        fi
    done
    if [[ "$besoin" == \?* ]]; then
        echo ""
    else
        echo "${alternatives[0]}"
    fi
}

a_installer() {
    local besoin choix
    for besoin in "${manquants[@]}"; do
        choix="$(choisir "$besoin")"
        if [[ -n "$choix" ]]; then
            echo "$choix"
        fi
    done
}

if [[ "$verifier_seulement" == 1 || "$peut_installer" == 0 ]]; then
    mapfile -t paquets < <(a_installer)
    if [[ "${#paquets[@]}" == 0 ]]; then
        exit 0
    fi
    echo "Paquets manquants : ${paquets[*]}" >&2
    if [[ "$verifier_seulement" == 0 ]]; then
        echo "Impossible de les installer sans les droits d'administration ; lancez en administrateur :" >&2
    else
        echo "Pour les installer :" >&2
    fi
    echo "  apt-get update && apt-get install -y --no-install-recommends ${paquets[*]}" >&2
    exit 1
fi

apt=("${privilege[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=300)

echo "installer-dependances : mise à jour de la liste des paquets..."
"${apt[@]}" update

mapfile -t paquets < <(a_installer)
if [[ "${#paquets[@]}" == 0 ]]; then
    exit 0
fi
echo "installer-dependances : installation de ${paquets[*]}"
if ! "${apt[@]}" install -y --no-install-recommends "${paquets[@]}"; then
    echo "installer-dependances : l'installation a échoué ; la commande était :" >&2
    echo "  ${apt[*]} install -y --no-install-recommends ${paquets[*]}" >&2
    exit 1
fi
