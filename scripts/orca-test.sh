#!/usr/bin/env bash
# What a pupil who cannot see the screen hears: the real screen reader (Orca,
# from the distribution's package) takes a test of the demo by keys alone, and
# what it spoke is checked in its debug log ("SPEECH OUTPUT" lines).
#
#   scripts/orca-test.sh [DOV3]     DOV3: the program (build-tests/dov3 by default)
#
# Everything runs in a folder of its own, with nothing of the machine's
# session: an X server (Xvfb), a session D-Bus, the accessibility bus and its
# registry, speech-dispatcher with espeak-ng (its sound thrown away through
# libao's null driver, as there is no sound card), Orca with its debug log,
# and dov3 with Qt's accessibility on, in a copy of demo/. The keys are typed
# with xdotool, as a keyboard would: F10 and the arrows open the Test menu and
# choose "Sécurité électrique"; for each question, keys 1 to 5 tick, Enter is
# "suite". The right answers come from the demo's own question file.
#
# Checked, in the order Orca speaks them: each question's place ("question 2
# sur 5") and text, then the first answer with its state; each ticked answer
# with its new state; each verdict once per "suite", never again when the next
# question comes; the result at the end, its counts those of the test taken.
# F5 (the question again) and F6 (the counters) are checked once each.
# The whole log is kept in build-tests/orca/ (or $DOV_ORCA_SORTIE) for reading.
# Exit 0 when every check passed; the closing line is "N passed, N failed".
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dov3="${1:-$racine/build-tests/dov3}"
sortie="${DOV_ORCA_SORTIE:-$racine/build-tests/orca}"
# The longest wait for one thing Orca should say (a loaded machine is slow).
delai="${DOV_ORCA_DELAI:-40}"

for outil in Xvfb dbus-daemon orca xdotool speech-dispatcher python3 script; do
    if ! command -v "$outil" >/dev/null 2>&1; then
        echo "orca-test : $outil manque (scripts/installer-dependances.sh l'installe)" >&2
        exit 1
    fi
done
lanceur=""
for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher \
         /usr/lib/x86_64-linux-gnu/at-spi-bus-launcher; do
    if [[ -x "$l" ]]; then lanceur="$l"; break; fi
done
if [[ -z "$lanceur" ]]; then
    echo "orca-test : at-spi-bus-launcher manque (paquet at-spi2-core)" >&2
    exit 1
fi
if [[ ! -x "$dov3" ]]; then
    echo "orca-test : $dov3 n'existe pas (construire d'abord : scripts/tester.sh)" >&2
    exit 1
fi
# It starts in the demo's copy.
dov3="$(cd "$(dirname "$dov3")" && pwd)/$(basename "$dov3")"

# Orca is one per account: "--replace" kills any other Orca of the account,
# so two runs of this proof at once (two test suites on one machine) would
# kill each other's. They take turns.
exec 9>"${TMPDIR:-/tmp}/dov-orca-$(id -u).verrou"
flock 9

travail="$(mktemp -d /tmp/dov-orca.XXXXXX)"
pids=()
arreter() {
    local p
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        p="${pids[$i]}"
        kill "$p" 2>/dev/null || true
    done
    sleep 0.5
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    # speech-dispatcher and its module were spawned for this run, in its folder.
    if [[ -f "$travail/run/speech-dispatcher/pid/speech-dispatcher.pid" ]]; then
        kill "$(cat "$travail/run/speech-dispatcher/pid/speech-dispatcher.pid")" 2>/dev/null || true
    fi
    mkdir -p "$sortie"
    paroles >"$travail/paroles.log" || true
    cp -f "$travail"/*.log "$sortie/" 2>/dev/null || true
    rm -rf "$travail"
}
trap arreter EXIT

export HOME="$travail/home"
export XDG_RUNTIME_DIR="$travail/run"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/speech-dispatcher" "$travail/demo"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$racine"/demo/* "$travail/demo/"

# speech-dispatcher speaks French with espeak-ng; its sound goes nowhere.
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'FIN'
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "fr"
FIN
echo "default_driver=null" >"$HOME/.libao"

# The X server, on the first free display it finds.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$travail/display" >"$travail/xvfb.log" 2>&1 &
pids+=($!)
disown
numero=""
for _ in $(seq 1 100); do
    numero="$(cat "$travail/display" 2>/dev/null || true)"
    if [[ "$numero" =~ ^[0-9]+$ ]]; then break; fi
    numero=""
    sleep 0.1
done
if [[ -z "$numero" ]]; then
    echo "orca-test : Xvfb n'a pas démarré" >&2
    cat "$travail/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$numero"

# The session bus, and the accessibility bus that it starts.
adresse="$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$travail/dbus.pid")"
pids+=("$(cat "$travail/dbus.pid")")
export DBUS_SESSION_BUS_ADDRESS="$adresse"
"$lanceur" --launch-immediately >"$travail/atspi.log" 2>&1 &
pids+=($!)
disown
sleep 1

# Orca writes its debug log through a buffer, flushed only when full: on a
# terminal, Python flushes each line. So Orca gets one (script's), and
# script writes all that comes to it into the log as it comes.
journal="$travail/orca-debug.log"
script -qfec "orca --replace --debug-file=/dev/tty" "$journal" >/dev/null 2>&1 </dev/null &
pids+=($!)
disown
# Orca is ready once it has said so.
for _ in $(seq 1 $((delai * 10))); do
    if grep -aq "SPEECH OUTPUT" "$journal" 2>/dev/null; then break; fi
    sleep 0.1
done

(cd "$travail/demo" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 exec "$dov3") \
    >"$travail/dov3.log" 2>&1 &
pids+=($!)
disown
pidDov3=$!

# ---- what Orca spoke

# The lines Orca spoke, one utterance a line, without the log's decoration.
paroles() {
    tr -d '\r' <"$journal" 2>/dev/null | sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\\(.*\\)' *{.*}\$/\\1/p;
            s/^[0-9:.]* - SPEECH OUTPUT: '\\(.*\\)' *\$/\\1/p"
}
# Only what was spoken after the mark.
marque=0
marquer() { marque="$(paroles | wc -l)"; }
depuis() { paroles | tail -n "+$((marque + 1))"; }
# Waits until Orca has said, since the mark, a line that matches the
# extended regular expression; true if it did.
attendre() {
    local motif="$1" i fois="${2:-1}"
    for ((i = 0; i < delai * 10 * fois; i++)); do
        if depuis | grep -Eq -- "$motif"; then return 0; fi
        sleep 0.1
    done
    return 1
}
# Waits until Orca has been silent for a moment: what a key makes it say is over.
calme() {
    local avant apres i
    avant="$(paroles | wc -l)"
    for ((i = 0; i < delai * 2; i++)); do
        sleep 0.7
        apres="$(paroles | wc -l)"
        [[ "$apres" == "$avant" ]] && return 0
        avant="$apres"
    done
}

reussis=0
echecs=0
verifier() {
    # verifier "what" COMMAND...: one check, passed or failed.
    local quoi="$1"
    shift
    if "$@"; then
        reussis=$((reussis + 1))
        echo "ok     : $quoi"
    else
        echecs=$((echecs + 1))
        echo "ÉCHEC  : $quoi"
        echo "         Orca a dit depuis :"
        depuis | sed 's/^/           | /' | tail -n 25
    fi
}
touche() {
    xdotool key --clearmodifiers "$@"
}
# A regular expression that matches the text exactly.
echapper() { printf '%s' "$1" | sed 's/[][\.*^$+?(){}|/]/\\&/g'; }

# The demo's questions: for each, its text as a screen reader reads it (one
# line), its answers' texts and its answer key, from the question file itself.
questions="$travail/questions.tsv"
python3 - "$travail/demo" 2 >"$questions" <<'FIN'
import sys
dossier, k = sys.argv[1], sys.argv[2]
def lire(nom):
    with open(f"{dossier}/{nom}", "rb") as f:
        octets = f.read().replace(b"\r", b"").split(b"\x1a")[0]
    return [c.decode("cp1252") for c in octets.split(b"\x00")]
def ligne(t):
    return " ".join(t.split())
n = int(lire(f"dovNB{k}")[0])
champs = lire(f"dovQ{k}")
p = 0
for _ in range(n):
    texte, nb, code = champs[p], int(champs[p + 1]), int(champs[p + 2])
    reponses = champs[p + 5:p + 5 + nb]
    p += 5 + nb
    print("\t".join([ligne(texte), str(code)] + [ligne(r) for r in reponses]))
FIN
nbQuestions="$(wc -l <"$questions")"

# ---- the test, by keys alone

# The program's start may take long on a loaded machine (a whole test suite
# running beside it, on two cores; up to three minutes were seen between the
# program joining the accessibility bus and Orca hearing its window): its
# first window is waited for longer, and the wait is said.
debutAttente=$SECONDS
# Xvfb has no window manager: the keyboard's focus stays where the pointer
# is, and Qt leaves the activation of a new window to the manager. As a
# desktop's window manager does for a program just started, its window is
# given the focus once it is mapped (seen without it, on a loaded two-core
# machine: the window never announced until the first key).
for ((i = 0; i < delai * 80; i++)); do
    fenetre="$(xdotool search --onlyvisible --name 'Tarvinel' 2>/dev/null | head -1 || true)"
    if [[ -n "$fenetre" ]]; then
        xdotool mousemove --window "$fenetre" 20 20 windowfocus "$fenetre" 2>/dev/null || true
        break
    fi
    if ! kill -0 "$pidDov3" 2>/dev/null; then break; fi
    sleep 0.1
done
verifier "la fenêtre principale est annoncée" attendre "^Lycée Tarvinel Valdorne 99000" 8
echo "orca-test : fenêtre principale annoncée $((SECONDS - debutAttente)) s après le lancement"
if ! kill -0 "$pidDov3" 2>/dev/null; then
    echo "orca-test : dov3 s'est arrêté :" >&2
    cat "$travail/dov3.log" >&2
    echo "$reussis passed, $((echecs + 1)) failed"
    exit 1
fi
calme

# F10 opens the first menu that can be chosen ("Test": "Edition" waits for
# the code), the arrows go down to the questionnaire.
marquer
touche "${DOV_ORCA_MENU:-F10}"
verifier "F10 ouvre le menu Test" attendre "^Test"
calme
marquer
touche Down
verifier "la flèche mène à « Tout »" attendre "^Tout"
calme
marquer
touche Down
verifier "puis au questionnaire « Sécurité électrique »" attendre "Sécurité électrique"
calme
marquer
touche Return

justes=0
erreurs=0
for ((n = 1; n <= nbQuestions; n++)); do
    verifier "question $n : sa place est dite" attendre "Question $n sur $nbQuestions"
    calme
    # Which question came: the one whose text was spoken.
    ligneQ=""
    while IFS= read -r l; do
        texte="${l%%$'\t'*}"
        if depuis | grep -Fq -- "$texte"; then ligneQ="$l"; break; fi
    done <"$questions"
    verifier "question $n : son texte est dit" test -n "$ligneQ"
    if [[ -z "$ligneQ" ]]; then break; fi
    IFS=$'\t' read -r -a champs <<<"$ligneQ"
    texte="${champs[0]}"
    code="${champs[1]}"
    reponses=("${champs[@]:2}")
    motifQ="$(echapper "$texte")"
    motif1="$(echapper "${reponses[0]}")"
    # The question first, then the first answer with its state (on the same
    # line when the news says it).
    ligneQuestion="$(depuis | grep -nE -- "$motifQ" | head -n 1 | cut -d: -f1)"
    ligneReponse="$(depuis | grep -nE -- "$motif1.*(not checked|non cochée)" | head -n 1 | cut -d: -f1)"
    verifier "question $n : puis la première réponse, avec son état" \
        test -n "$ligneQuestion" -a -n "$ligneReponse" -a "${ligneQuestion:-0}" -le "${ligneReponse:-0}"

    # The odd questions get a wrong try first: the first answer alone is
    # ticked when it is wrong, or left unticked when it is right.
    if ((n % 2 == 1)); then
        marquer
        touche 1
        if ((code % 10 == 1)); then
            verifier "question $n : la case 1 cochée est dite" attendre "(^|[^t] )checked"
            marquer
            touche 1
            verifier "question $n : la case 1 décochée est dite" attendre "not checked|non coch"
        else
            verifier "question $n : la case 1 cochée est dite" attendre "(^|[^t] )checked"
        fi
        calme
        marquer
        touche Return
        verifier "question $n : « FAUX » est dit" attendre "FAUX"
        calme
        erreurs=$((erreurs + 1))
        # Back to nothing ticked.
        if ((code % 10 != 1)); then
            marquer
            touche 1
            calme
        fi
    fi
    # The right answers.
    for ((i = 1; i <= ${#reponses[@]}; i++)); do
        if (((code / 10 ** (i - 1)) % 10 == 1)); then
            marquer
            touche "$i"
            verifier "question $n : la case $i cochée est dite" attendre "$(echapper "${reponses[$((i - 1))]}")|checked|coché"
            calme
        fi
    done
    if ((n % 2 == 0)); then justes=$((justes + 1)); fi
    marquer
    touche Return
    verifier "question $n : « JUSTE » est dit" attendre "JUSTE"
    calme
    if ((n == 1)); then
        # F5: the question and its answers again; F6: the counters.
        marquer
        touche F5
        verifier "F5 redit la question" attendre "$motifQ"
        calme
        marquer
        touche F6
        verifier "F6 dit les compteurs" attendre "Nombre de réponses justes : $justes.*Nombre de Questions : 1.*Nombre d'erreurs : $erreurs|Nombre de réponses justes : $justes"
        calme
    fi
    # "suite" once more moves on: the verdict is not said again.
    marquer
    touche Return
    if ((n < nbQuestions)); then
        attendre "Question $((n + 1)) sur" || true
        calme
        verifier "question $n : le verdict n'est pas redit au passage à la suivante" \
            bash -c '! grep -Eq "JUSTE|FAUX"' < <(depuis)
    fi
done

attendu="Test terminé : $justes réponses? justes? du premier coup sur $nbQuestions questions, $erreurs erreurs?"
verifier "la fin du test est dite : « Test terminé : $justes … sur $nbQuestions questions, $erreurs … »" attendre "$attendu"
calme
verifier "à la fin, le verdict n'est pas redit" bash -c '! grep -Eq "JUSTE|FAUX"' < <(depuis)

echo
echo "Orca a parlé $(paroles | wc -l) fois ; journal complet dans $sortie/"

echo "$reussis passed, $echecs failed"
((echecs == 0))
