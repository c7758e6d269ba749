#!/usr/bin/env bash
# Regenerates the screenshots of README.md and the program's icon in docs/:
# builds the screenshot program (outils/captures.cpp, in build/ like
# scripts/lancer.sh), which starts the real windows on a copy of demo/ on
# Qt's offscreen platform, drives them and saves each one as a PNG file.
#
#   scripts/captures.sh            writes docs/ecran-*.png and docs/icones/
#   scripts/captures.sh DOSSIER    writes them into DOSSIER instead
#
# No screen is needed. The fonts are the ones scripts/installer-dependances.sh
# installs (DejaVu, Liberation), so the pictures look the same on every
# machine that has them.
# DOV_JOBS=N limits the build to N jobs (all cores by default).
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build"
jobs="${DOV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
sortie="${1:-$racine/docs}"

"$racine/scripts/installer-dependances.sh"

configurer=(cmake -S "$racine" -B "$construction" -DCMAKE_BUILD_TYPE=Release -DDOV_TESTS=OFF)
if [[ ! -f "$construction/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
    configurer+=(-G Ninja)
fi
"${configurer[@]}"
cmake --build "$construction" --target captures -j "$jobs"

QT_QPA_PLATFORM=offscreen "$construction/outils/captures" "$racine/demo" "$sortie"
