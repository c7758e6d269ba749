#!/usr/bin/env bash
# Builds the libFuzzer targets of the data library and of the bitmap reader
# (clang, AddressSanitizer, UndefinedBehaviorSanitizer, in build-fuzz/) and
# runs each of them for a bounded time, several at once when the machine has
# the cores.
#
#   scripts/fuzz.sh                 every target, 60 s each
#   scripts/fuzz.sh 3600            every target, one hour each
#   scripts/fuzz.sh 600 chargeur    one target (chargeur, compte, catalogue,
#                                   traduction, bmp, xml, gift, tableur,
#                                   aiken, resultats, dossier,
#                                   complement)
#
# Each target starts from its seeds (fuzz/corpus/<target>, made from golden
# bytes by dov_graines) and from the inputs kept in fuzz/regressions/<target>;
# what it finds new goes to build-fuzz/corpus/<target>, kept from one run to
# the next. A crash, a broken invariant, a leak, an input that takes more than
# 10 s (a hang) or more than 2 GB fails the run: the input is written to
# build-fuzz/artefacts/ and the script exits 1. Keep such an input as a
# regression case by copying it to fuzz/regressions/<target>/ (the test
# questionnaire_rejeu_test replays that folder, images_bmp_test the bitmap
# one, echange_rejeu_test those of the exchange readers), then mend the code.
#
# DOV_JOBS=N            at most N targets at once (all cores by default)
# DOV_FUZZ_PROCESSUS=K  K fuzzing processes per target (libFuzzer -fork=K),
#                       for long runs on a large machine
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-fuzz"
secondes="${1:-60}"
shift || true
cibles=("$@")
[[ ${#cibles[@]} -gt 0 ]] || cibles=(chargeur compte catalogue traduction bmp xml gift tableur aiken resultats dossier complement)
coeurs="$(nproc 2>/dev/null || echo 2)"
jobs="${DOV_JOBS:-$coeurs}"
processus="${DOV_FUZZ_PROCESSUS:-1}"

if ! [[ "$secondes" =~ ^[0-9]+$ ]] || [[ "$secondes" -lt 1 ]]; then
    echo "usage : $0 [SECONDES] [CIBLE...]" >&2
    exit 2
fi
for c in "${cibles[@]}"; do
    case "$c" in
        chargeur | compte | catalogue | traduction | bmp | xml | gift | tableur | aiken | resultats | dossier | complement) ;;
        *) echo "fuzz.sh : cible inconnue « $c » (chargeur, compte, catalogue, traduction, bmp, xml, gift, tableur, aiken, resultats, dossier, complement)" >&2; exit 2 ;;
    esac
done

"$racine/scripts/installer-dependances.sh"

configurer=(cmake -S "$racine" -B "$construction" -DCMAKE_BUILD_TYPE=RelWithDebInfo
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
            -DDOV_FUZZ=ON -DDOV_FUZZ_ONLY=ON -DDOV_TESTS=OFF)
if [[ ! -f "$construction/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
    configurer+=(-G Ninja)
fi
"${configurer[@]}" >/dev/null
cmake --build "$construction" -j "$jobs" --target dov_graines $(printf 'fuzz_%s ' "${cibles[@]}")

# The seeds made afresh from the golden bytes, beside the committed ones.
graines="$construction/graines"
"$construction/fuzz/dov_graines" "$graines"

mkdir -p "$construction/artefacts" "$construction/journaux"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

lancer() {
    local c="$1"
    local travail="$construction/corpus/$c"
    mkdir -p "$travail"
    local dossiers=("$travail" "$racine/fuzz/corpus/$c")
    [[ -d "$graines/$c" ]] && dossiers+=("$graines/$c")
    [[ -d "$racine/fuzz/regressions/$c" ]] && dossiers+=("$racine/fuzz/regressions/$c")
    # The exchange files are text with a structure: they need more room.
    local longueur=4096
    [[ "$c" == xml || "$c" == gift || "$c" == tableur || "$c" == aiken ]] && longueur=16384
    local options=(-max_total_time="$secondes" -max_len="$longueur" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                   -artifact_prefix="$construction/artefacts/$c-")
    [[ "$processus" -gt 1 ]] && options+=(-fork="$processus")
    # The engine stops by itself; the outer limit only guards against a
    # stuck process.
    timeout --kill-after=30 $((secondes + 300)) \
        "$construction/fuzz/fuzz_$c" "${options[@]}" "${dossiers[@]}" \
        >"$construction/journaux/$c.log" 2>&1
}

echo "fuzz.sh : ${cibles[*]}, $secondes s chacune, $jobs à la fois"
declare -A cibleDe=()
declare -A statuts=()
en_cours=0
attendre_une() {
    local finie="" statut=0
    wait -n -p finie || statut=$?
    statuts[${cibleDe[$finie]}]=$statut
    en_cours=$((en_cours - 1))
}
for c in "${cibles[@]}"; do
    [[ $en_cours -ge $jobs ]] && attendre_une
    lancer "$c" &
    cibleDe[$!]=$c
    en_cours=$((en_cours + 1))
done
while [[ $en_cours -gt 0 ]]; do attendre_une; done

echo
printf '%-12s %-8s %12s %10s %10s %s\n' cible statut exécutions "exéc/s" corpus "taille du corpus"
echec=0
for c in "${cibles[@]}"; do
    journal="$construction/journaux/$c.log"
    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$journal" | tail -1)"
    vitesse="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$journal" | tail -1)"
    corpus="$( (grep -Eo 'corp: [0-9]+/[0-9]+[a-zA-Z]*' "$journal" || true) | tail -1 | sed 's/corp: //')"
    if [[ ${statuts[$c]} -eq 0 ]]; then
        etat=bon
    else
        etat=ÉCHEC
        echec=1
    fi
    printf '%-12s %-8s %12s %10s %10s %s\n' "$c" "$etat" "${executions:-?}" "${vitesse:-?}" \
        "${corpus%%/*}" "${corpus#*/}"
done
if [[ $echec -ne 0 ]]; then
    for c in "${cibles[@]}"; do
        [[ ${statuts[$c]} -eq 0 ]] && continue
        echo
        echo "==== $c (statut ${statuts[$c]}) : fin du journal $construction/journaux/$c.log"
        tail -n 60 "$construction/journaux/$c.log"
    done
    echo
    echo "Entrées gardées :"
    ls -l "$construction/artefacts/" || true
    echo "Copiez-les dans fuzz/regressions/<cible>/ pour que questionnaire_rejeu_test (images_bmp_test pour bmp) les rejoue."
    exit 1
fi
echo "fuzz.sh : aucune panne."
