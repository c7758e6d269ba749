#!/usr/bin/env bash
# Cross-builds the data library and its tests for 64-bit Windows (Debian's
# MinGW-w64, in build-windows/, no Qt, one test executable per folder) and
# runs them under Wine, on the Windows C runtime, headless.
#
#   scripts/tester-windows.sh               every test executable
#   scripts/tester-windows.sh -R flux       any further argument goes to ctest
#   scripts/tester-windows.sh --fenetres    the windows' tests instead: the
#       program's layers over Qt (tests/vcl, tests/fenetres, tests/echange,
#       tests/images) against the static Qt for Windows that
#       scripts/construire-windows.sh builds once per machine, one test
#       executable per folder, in build-windows-fenetres/, offscreen
#
# The cases need fonts: the offscreen platform on Windows reads them from
# the system's Fonts folder, and the prefix gets DejaVu and Liberation there,
# as a Windows machine has Arial and the like.
# Each test executable runs once under Wine with its own GoogleTest
# reporting (a Wine start for every case would be too slow); the prefix is
# made afresh in build-windows/wine at each run, so nothing of the user's
# ~/.wine is used or changed. Exits with ctest's status; the last line counts
# the cases, and the cases that do not apply on Windows are listed above it
# with their reasons.
# DOV_JOBS=N         build and test with N jobs (all cores by default)
# DOV_WERROR=ON      warnings are errors (CI)
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-windows"
jobs="${DOV_JOBS:-$(nproc 2>/dev/null || echo 2)}"

fenetres=0
if [[ "${1:-}" == --fenetres ]]; then
    fenetres=1
    shift
    construction="$racine/build-windows-fenetres"
fi

"$racine/scripts/installer-dependances.sh" --windows

configurer=(cmake -S "$racine" -B "$construction" -DCMAKE_BUILD_TYPE=Debug
            -DDOV_TESTS=ON -DDOV_GTEST_SOURCES=/usr/src/googletest
            "-DDOV_WERROR=${DOV_WERROR:-OFF}")
if [[ "$fenetres" == 1 ]]; then
    # Qt for Windows (built here the first time), through Qt's toolchain
    # file chained to the project's.
    qt_windows="$("$racine/scripts/construire-windows.sh" --chemin-qt)"
    # A folder configured against another Qt for Windows (built under other
    # options) is configured afresh: CMake keeps the Qt it found first.
    if [[ -f "$construction/CMakeCache.txt" ]] &&
       ! grep -qxF "Qt6_DIR:PATH=$qt_windows/lib/cmake/Qt6" "$construction/CMakeCache.txt"; then
        rm -rf "$construction/CMakeCache.txt" "$construction/CMakeFiles"
    fi
    configurer+=("-DCMAKE_TOOLCHAIN_FILE=$qt_windows/lib/cmake/Qt6/qt.toolchain.cmake"
                 "-DQT_CHAINLOAD_TOOLCHAIN_FILE=$racine/cmake/mingw-w64-x86_64.cmake"
                 "-DDOV_TRADUCTIONS_QT=/usr/share/qt6/translations/qtbase_fr.qm"
                 "-DDOV_TESTS_DOSSIERS=vcl;fenetres;echange;images" -DDOV_TESTS_PAR_DOSSIER=ON)
else
    # One test executable per folder here too: each is linked statically,
    # and 27 links took more of the build than the tests' own code.
    configurer+=("-DCMAKE_TOOLCHAIN_FILE=$racine/cmake/mingw-w64-x86_64.cmake" -DDOV_DATA_ONLY=ON
                 -DDOV_TESTS_PAR_DOSSIER=ON)
fi
if [[ ! -f "$construction/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
    configurer+=(-G Ninja)
fi
"${configurer[@]}"
cmake --build "$construction" -j "$jobs"

# The same settings as the tests get from cmake/DovTests.cmake.
export WINEPREFIX="$construction/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# A fresh prefix, made before the tests start (wineboot returns before its
# last processes end: the server is waited for). Then one Wine server for the
# whole run, so that each test executable starts fast; it ends by itself
# 30 s after the last Windows process, and at once when this script ends.
arreter_wine() { wineserver -k 2>/dev/null || true; }
trap arreter_wine EXIT
trap 'exit 143' TERM INT
arreter_wine
rm -rf "$WINEPREFIX"
echo "tester-windows : préfixe Wine neuf dans $WINEPREFIX"
debut=$SECONDS
if ! timeout --kill-after=30 300 wineboot --init >"$construction/wineboot.log" 2>&1 ||
   ! timeout --kill-after=30 300 wineserver -w; then
    echo "tester-windows : le préfixe Wine n'a pas pu être créé :" >&2
    cat "$construction/wineboot.log" >&2
    exit 1
fi
# Fonts, where a Windows machine has its own.
polices="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$polices"
for f in /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf /usr/share/fonts/truetype/liberation/Liberation{Sans,Serif,Mono}-*.ttf; do
    if [[ -f "$f" ]]; then cp "$f" "$polices/"; fi
done
# Without a lasting server the tests only start more slowly.
wineserver -p30 || true
# Wine's own background processes start with the first Windows program and
# keep its output open until they end: they start here, with their output
# away from ctest's.
timeout --kill-after=30 120 wine cmd /c exit >/dev/null 2>&1 </dev/null
echo "tester-windows : préfixe prêt en $((SECONDS - debut)) s"

resultats="$construction/resultats"
rm -f "$resultats"/*.xml
statut=0
ctest --test-dir "$construction" --output-on-failure --no-tests=error \
      --timeout 600 -j "$jobs" "$@" </dev/null || statut=$?

# What GoogleTest reported (its XML reports): the cases skipped, with their
# reasons (a skip message is "file:line", a line break, the reason), and the
# counts, as the closing line.
shopt -s nullglob
rapports=("$resultats"/*.xml)
if [[ ${#rapports[@]} -gt 0 ]]; then
    awk '
        function texte(s) {
            gsub(/&apos;/, "\047", s); gsub(/&quot;/, "\"", s); gsub(/&lt;/, "<", s)
            gsub(/&gt;/, ">", s); gsub(/&#x0A;/, "\n", s); gsub(/&amp;/, "\\&", s)
            return s
        }
        function attribut(ligne, nom,    m) {
            if (match(ligne, " " nom "=\"[^\"]*\"")) return substr(ligne, RSTART + length(nom) + 3, RLENGTH - length(nom) - 4)
            return ""
        }
        function finir() {
            if (cas == "") return
            if (echoue) echecs++
            else if (resultat == "skipped") sautes++
            else reussis++
            cas = ""
        }
        /<testcase / {
            finir()
            cas = attribut($0, "classname") "." attribut($0, "name"); resultat = attribut($0, "result"); echoue = 0
            if ($0 ~ /\/>[[:space:]]*$/) finir()
            next
        }
        /<failure / { echoue = 1 }
        /<skipped message=/ {
            raison = texte(attribut($0, "message")); sub(/^[^\n]*\n/, "", raison)
            lignes[++n] = "  " cas " : " raison
        }
        /<\/testcase>/ { finir() }
        END {
            finir()
            print ""
            print "Non applicables sous Windows (" n ") :"
            for (i = 1; i <= n; i++) print lignes[i]
            print ""
            printf "Windows: %d passed, %d failed, %d skipped\n", reussis, echecs, sautes
        }' "${rapports[@]}"
fi
exit "$statut"
