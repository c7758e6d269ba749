#!/usr/bin/env bash
# What a school installs on Windows, made from this Debian machine:
#
#   build-windows-programme/dov3-windows.zip        dov3.exe, the demo catalogue
#                                                   (demo\), LISEZMOI.txt,
#                                                   LICENCE-Qt.txt, dov-sources.zip
#   build-windows-programme/dov3-installation.exe   the same as an NSIS installer
#                                                   (scripts/windows/dov.nsi)
#
#   scripts/paquets-windows.sh
#
# dov3.exe comes from scripts/construire-windows.sh (run here: Qt for Windows
# is built the first time). LICENCE-Qt.txt is Qt's licence notice (LGPL v3,
# with the GPL v3 it refers to, from Debian's base-files) and says where
# Qt's sources are; dov-sources.zip is this program's own source, from git,
# so that anyone can relink dov3.exe with another Qt.
# DOV_JOBS=N     build with N jobs (all cores by default)
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-windows-programme"
"$racine/scripts/construire-windows.sh"

version="$(sed -n 's/^project(DOV VERSION \([0-9.]*\).*/\1/p' "$racine/CMakeLists.txt")"
version_qt="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
dossier="$construction/DOV"
rm -rf "$dossier/demo" "$dossier/LISEZMOI.txt" "$dossier/LICENCE-Qt.txt" "$dossier/dov-sources.zip"

# Text files with Windows' line ends, for the Notepad of any Windows.
crlf() { sed 's/\r*$/\r/' "$@"; }
crlf "$racine/scripts/windows/LISEZMOI.txt" >"$dossier/LISEZMOI.txt"
options="$(sed -n '/^options_qt=(/,/^)/p' "$racine/scripts/construire-windows.sh" |
           grep -E '^\s+-D' | sed 's/^\s*/    /')"
{
    awk -v v="${version_qt%%+*}" -v d="$version_qt" -v o="$options" '
        { gsub(/@QT_VERSION@/, v); gsub(/@QT_VERSION_DEBIAN@/, d) }
        /@QT_OPTIONS@/ { print o; next }
        { print }' "$racine/scripts/windows/LICENCE-Qt.txt.in"
    echo
    cat /usr/share/common-licenses/LGPL-3
    echo
    echo "======================================================================="
    echo
    cat /usr/share/common-licenses/GPL-3
} | crlf >"$dossier/LICENCE-Qt.txt"

mkdir -p "$dossier/demo"
cp "$racine"/demo/* "$dossier/demo/"
cp "$racine/src/fenetres/dov3.ico" "$dossier/dov3.ico"

# This program's source, exactly what was built (what git holds, with the
# changes not yet committed when there are).
if git -C "$racine" rev-parse --git-dir >/dev/null 2>&1; then
    arbre="$(git -C "$racine" stash create 2>/dev/null || true)"
    git -C "$racine" archive --format=zip --prefix=dov/ -o "$dossier/dov-sources.zip" "${arbre:-HEAD}"
else
    (cd "$racine/.." && zip -q -r -X "$dossier/dov-sources.zip" "$(basename "$racine")" -x '*/build*' '*/.git/*')
fi

rm -f "$construction/dov3-windows.zip"
(cd "$dossier" && zip -q -X -r "$construction/dov3-windows.zip" dov3.exe LISEZMOI.txt LICENCE-Qt.txt dov-sources.zip demo)

makensis -V2 -INPUTCHARSET UTF8 "-DVERSION=$version" "-DDOSSIER=$dossier" \
    "-DSORTIE=$construction/dov3-installation.exe" "$racine/scripts/windows/dov.nsi"

echo "paquets-windows : $construction/dov3-windows.zip ($(( $(stat -c %s "$construction/dov3-windows.zip") / 1024 / 1024 )) Mo)"
echo "paquets-windows : $construction/dov3-installation.exe ($(( $(stat -c %s "$construction/dov3-installation.exe") / 1024 / 1024 )) Mo)"
