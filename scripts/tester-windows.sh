#!/usr/bin/env bash
# Cross-builds the data library and its tests for 64-bit Windows (Debian's
# MinGW-w64, in build-windows/, no Qt) and runs them under Wine, on the
# Windows C runtime, headless.
#
#   scripts/tester-windows.sh               every test executable
#   scripts/tester-windows.sh -R flux       any further argument goes to ctest
#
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

"$racine/scripts/installer-dependances.sh" --windows

configurer=(cmake -S "$racine" -B "$construction" -DCMAKE_BUILD_TYPE=Debug
            "-DCMAKE_TOOLCHAIN_FILE=$racine/cmake/mingw-w64-x86_64.cmake"
            -DDOV_DATA_ONLY=ON -DDOV_TESTS=ON -DDOV_GTEST_SOURCES=/usr/src/googletest
            "-DDOV_WERROR=${DOV_WERROR:-OFF}")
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
arreter_wine
rm -rf "$WINEPREFIX"
echo "tester-windows : préfixe Wine neuf dans $WINEPREFIX"
debut=$SECONDS
timeout --kill-after=30 300 wineboot --init >"$construction/wineboot.log" 2>&1
timeout --kill-after=30 300 wineserver -w
wineserver -p30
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

# What GoogleTest reported: the cases skipped, with their reasons, and the
# counts. A skip message is "file:line" and the reason on the next line.
shopt -s nullglob
rapports=("$resultats"/*.xml)
if [[ ${#rapports[@]} -gt 0 ]]; then
    echo
    echo "Non applicables sous Windows :"
    sed -n -e '/<testcase .*result="skipped"/{s/.* name="\([^"]*\)".* classname="\([^"]*\)".*/  \2.\1 :/;h;}' \
           -e '/<skipped message=/{s/.*message="[^"]*&#x0A;\([^"]*\)".*/\1/;H;x;s/\n/ /;p;}' "${rapports[@]}"
    total() { cat "${rapports[@]}" | grep -o "<testcase [^>]*result=\"$1\"" | wc -l; }
    reussis="$(cat "${rapports[@]}" | grep '<testcase ' | grep 'result="completed"' | grep -vc '/>\s*$' || true)"
    echo
    echo "Windows: $(($(total completed) - $(cat "${rapports[@]}" | grep -c '<failure' || true))) passed, \
$(cat "${rapports[@]}" | grep -c '<failure' || true) failed, $(total skipped) skipped"
fi
exit "$statut"
