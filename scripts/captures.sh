#!/usr/bin/env bash
# Regenerates the pictures of README.md and the program's icon in docs/:
# builds the screenshot program (outils/captures.cpp, in build/ like
# scripts/lancer.sh), which starts the real windows on a copy of demo/ on
# Qt's offscreen platform, drives them and saves each one as a PNG file;
# then the paper version of the demo questionnaire "Sécurité électrique"
# (outils/apercu_pdf.cpp, written as "Imprimer (PDF)…" does), whose first
# page poppler's pdftoppm renders.
#
#   scripts/captures.sh            writes docs/ecran-*.png, docs/icones/ and docs/apercu-pdf.png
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
cmake --build "$construction" --target captures apercu_pdf -j "$jobs"

QT_QPA_PLATFORM=offscreen "$construction/outils/captures" "$racine/demo" "$sortie"

travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
cp "$racine"/demo/* "$travail/"
"$construction/outils/apercu_pdf" "$travail" 2 "$travail/apercu.pdf" >/dev/null
pdftoppm -f 1 -l 1 -r 60 -png -singlefile "$travail/apercu.pdf" "$sortie/apercu-pdf"
