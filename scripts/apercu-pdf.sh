#!/usr/bin/env bash
# Makes docs/apercu-pdf.png, the first page of the paper version of the demo
# questionnaire "Sécurité électrique" shown in README.md: builds
# outils/apercu_pdf.cpp (in build/, like scripts/captures.sh), writes the PDF
# as "Imprimer (PDF)…" does, and renders its first page with poppler's
# pdftoppm.
#
#   scripts/apercu-pdf.sh            writes docs/apercu-pdf.png
#   scripts/apercu-pdf.sh DOSSIER    writes DOSSIER/apercu-pdf.png (and the PDF)
#
# No screen is needed (Qt's offscreen platform).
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
"${configurer[@]}" >/dev/null
cmake --build "$construction" --target apercu_pdf -j "$jobs"

travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
cp "$racine"/demo/* "$travail/"
mkdir -p "$sortie"
"$construction/outils/apercu_pdf" "$travail" 2 "$travail/apercu.pdf" >/dev/null
pdftoppm -f 1 -l 1 -r 60 -png -singlefile "$travail/apercu.pdf" "$sortie/apercu-pdf"
echo "$sortie/apercu-pdf.png"
