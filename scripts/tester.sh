#!/usr/bin/env bash
# Builds DOV with its tests (Debug, in build-tests/) and runs every test.
#
#   scripts/tester.sh              the whole suite
#   scripts/tester.sh -R Catalogue any further argument goes to ctest
#
# Exits with ctest's status. Every test runs headless (Qt's offscreen
# platform), so no display is needed.
# DOV_JOBS=N         build and test with N jobs (all cores by default)
# DOV_WERROR=ON      warnings are errors (CI)
# DOV_SANITIZE=ON    built with AddressSanitizer and UndefinedBehaviorSanitizer,
#                    in build-asan/: any finding, a leak included, fails
# DOV_TESTS_PAR_DOSSIER=ON  one test executable per folder of tests/ (CI: a
#                    build made once links fewer times); each case still
#                    runs alone
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-tests"
jobs="${DOV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [[ "${DOV_SANITIZE:-OFF}" == ON ]]; then
    construction="$racine/build-asan"
    # Each test also gets detect_leaks=1 from cmake/DovTests.cmake; ASan
    # stops at its first error, and UBSan does too (-fno-sanitize-recover).
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
fi

"$racine/scripts/installer-dependances.sh" --essais

configurer=(cmake -S "$racine" -B "$construction" -DCMAKE_BUILD_TYPE=Debug -DDOV_TESTS=ON
            "-DDOV_WERROR=${DOV_WERROR:-OFF}" "-DDOV_SANITIZE=${DOV_SANITIZE:-OFF}"
            "-DDOV_TESTS_PAR_DOSSIER=${DOV_TESTS_PAR_DOSSIER:-OFF}")
if [[ ! -f "$construction/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
    configurer+=(-G Ninja)
fi
"${configurer[@]}"
cmake --build "$construction" -j "$jobs"

# A test that hangs is stopped and fails instead of blocking the run.
exec ctest --test-dir "$construction" --output-on-failure --no-tests=error \
     --timeout 300 -j "$jobs" "$@"
