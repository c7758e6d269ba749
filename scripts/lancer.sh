#!/usr/bin/env bash
# Builds DOV (Release, in build/) and starts it.
#
#   scripts/lancer.sh            starts in build/demo-essai/, a copy of demo/
#                                made on first use, so that trying the program
#                                never changes the files of demo/
#   scripts/lancer.sh DOSSIER    starts in DOSSIER (created when missing, and
#                                given a copy of demo/V.bmp when it has none)
#
# Any further argument goes to the program. The working directory is where
# the program reads and writes its questionnaires.
# DOV_JOBS=N limits the build to N jobs (all cores by default).
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build"
jobs="${DOV_JOBS:-$(nproc 2>/dev/null || echo 2)}"

"$racine/scripts/installer-dependances.sh"

# Without a display Qt would abort with a long message; say it in one line.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "DOV ne peut pas démarrer : aucun écran graphique (ni DISPLAY, ni WAYLAND_DISPLAY, ni QT_QPA_PLATFORM) ; lancez-le depuis le bureau ou avec xvfb-run." >&2
    exit 1
fi

# Choose the directory before building, so that a bad argument fails at once.
if [[ $# -ge 1 ]]; then
    dossier="$1"
    shift
    mkdir -p -- "$dossier"
    dossier="$(cd -- "$dossier" && pwd)"
    # The program finds "V.bmp" whatever the case of its name (catalogues come
    # from Windows), so any such file will do.
    if [[ -z "$(find "$dossier" -maxdepth 1 -iname 'v.bmp' -print -quit)" ]]; then
        cp -- "$racine/demo/V.bmp" "$dossier/V.bmp"
    fi
else
    dossier="$construction/demo-essai"
    if [[ ! -d "$dossier" ]]; then
        mkdir -p -- "$construction"
        copie="$(mktemp -d "$construction/demo-essai.XXXXXX")"
        cp -R -- "$racine/demo/." "$copie/"
        mv -- "$copie" "$dossier"
        echo "Copie d'essai du dossier demo/ créée dans $dossier (supprimez-la pour repartir de demo/)."
    fi
fi

configurer=(cmake -S "$racine" -B "$construction" -DCMAKE_BUILD_TYPE=Release -DDOV_TESTS=OFF)
if [[ ! -f "$construction/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
    configurer+=(-G Ninja)
fi
"${configurer[@]}"
if ! cmake --build "$construction" --target dov3 -j "$jobs"; then
    echo "La construction de dov3 a échoué (voir les messages ci-dessus)." >&2
    exit 1
fi

cd -- "$dossier"
exec "$construction/dov3" "$@"
