#!/usr/bin/env bash
# dov3.exe as a school gets it, run under Wine in a prefix made afresh, on
# our own Xvfb, with the real Windows platform:
#
#  1. the installer (scripts/paquets-windows.sh makes it) runs silently,
#     with a catalogue folder of its own; the program, the demo catalogue
#     and the Start-menu entry are where they should be;
#  2. the installed program's command-line paths, started in that folder,
#     on file names with accents: an export, the paper version (its fonts
#     embedded, its text read back with pdftotext);
#  3. a pupil takes "Lecture de plans" by keys alone (xdotool): the menu
#     bar from the keyboard, keys 1 to 5 and Enter; the first question is
#     first answered wrong; the results recorded by the program say
#     "terminé", the number of questions, every other question right at
#     once, one error, and which question was missed;
#  then two dov3.exe processes import into the catalogue at once: both
#     imports are kept (the folder's lock, LockFileEx);
#  then two stations, two dov3.exe each in a Wine desktop of its own, on the
#     same catalogue: both open the editing with the code; one opens a
#     questionnaire of the demo in the editor; each creates a questionnaire
#     and types its question in the editor while the other is open, then
#     each saves, the second with a catalogue it read before the first
#     saved: both questionnaires are kept, each with what its station
#     typed, "Tout" has every question, no staged file or journal is left;
#  4. the uninstaller runs silently: the program is gone, every file of the
#     catalogue (the pupil's results included) is still there, unchanged.
#
#   scripts/essai-windows.sh
#   scripts/essai-windows.sh --captures DOSSIER   the same, and the screenshots
#       of the installed program under Wine in DOSSIER:
#       ecran-windows-principale.png (the main window at start),
#       ecran-windows-test.png (the first question of the test),
#       ecran-windows-editeur.png (a questionnaire of the demo in the editor)
#
# The questions of a test come in an order drawn from the clock; the run
# fixes the second the program draws it with (DOV_SECONDE_DU_MELANGE) and
# works the order out as the program does, with the C runtime's rand().
# Exits 0 when every check held; each failed check is said.
# DOV_JOBS=N     build with N jobs (all cores by default)
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-windows-programme"
captures=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --captures)
            if [[ $# -lt 2 ]]; then echo "usage : $0 [--captures DOSSIER]" >&2; exit 2; fi
            mkdir -p "$2"
            captures="$(cd "$2" && pwd)"
            shift 2
            ;;
        *)
            echo "usage : $0 [--captures DOSSIER]" >&2
            exit 2
            ;;
    esac
done
"$racine/scripts/paquets-windows.sh"

travail="$(mktemp -d "${TMPDIR:-/tmp}/dov-essai-windows.XXXXXX")"
export WINEPREFIX="$travail/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

echecs=0
echec() {
    echo "essai-windows : ÉCHEC : $*" >&2
    echecs=$((echecs + 1))
}
verifier() {  # verifier "what" command...
    local quoi="$1"
    shift
    if "$@"; then echo "essai-windows : ok : $quoi"; else echec "$quoi"; fi
}

xvfb=""
finir() {
    wineserver -k 2>/dev/null || true
    if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -rf "$travail"
}
trap finir EXIT
trap 'exit 143' TERM INT

# Our own display, not the user's.
for n in $(seq 90 130); do
    if [[ ! -e "/tmp/.X$n-lock" && ! -e "/tmp/.X11-unix/X$n" ]]; then ecran=":$n"; break; fi
done
# Room for two Wine desktops side by side (two stations).
Xvfb "$ecran" -screen 0 2560x1024x24 -nolisten tcp >"$travail/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$ecran"
for _ in $(seq 50); do
    if xdpyinfo >/dev/null 2>&1 || [[ -e "/tmp/.X11-unix/X${ecran#:}" ]]; then break; fi
    sleep 0.1
done

debut=$SECONDS
timeout --kill-after=30 300 wineboot --init >"$travail/wineboot.log" 2>&1
timeout --kill-after=30 300 wineserver -w
wineserver -p30 || true
# Fonts, where a Windows machine has its own (Arial's metrics in Liberation
# Sans).
polices="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$polices"
for f in /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf /usr/share/fonts/truetype/liberation/Liberation{Sans,Serif,Mono}-*.ttf; do
    if [[ -f "$f" ]]; then cp "$f" "$polices/"; fi
done
echo "essai-windows : préfixe Wine neuf en $((SECONDS - debut)) s"

c="$WINEPREFIX/drive_c"
programme="$c/Program Files/DOV"
catalogue="$c/Catalogue DOV"

# ---- 1. The silent install.
# As a technician types it at a command prompt (a batch file keeps the
# quotes exactly as typed).
printf '@echo off\r\n"%s" /S /CATALOGUE="C:\\Catalogue DOV"\r\n' "$(winepath -w "$construction/dov3-installation.exe")" >"$travail/installer.bat"
timeout --kill-after=30 300 wine cmd /c "$(winepath -w "$travail/installer.bat")" </dev/null
timeout --kill-after=30 300 wineserver -w
verifier "dov3.exe installé dans Program Files" test -f "$programme/dov3.exe"
verifier "LISEZMOI.txt et LICENCE-Qt.txt installés" test -f "$programme/LISEZMOI.txt" -a -f "$programme/LICENCE-Qt.txt"
verifier "la démonstration copiée dans le dossier du catalogue" cmp -s "$racine/demo/dovQ4" "$catalogue/dovQ4"
verifier "le sous-dossier resultats créé" test -d "$catalogue/resultats"
raccourci="$(find "$c" -iname 'DOV.lnk' -path '*Programs*' | head -1)"
verifier "l'entrée DOV du menu Démarrer" test -n "$raccourci"
verifier "le raccourci démarre dans le dossier du catalogue" grep -qa 'C:\\Catalogue DOV' <(tr -d '\0' <"$raccourci")

# ---- 2. The command-line paths of the installed program, in the catalogue,
# from a command prompt (cmd.exe on a terminal of its own, as a technician's
# window), the access code typed at its prompts; the settings in the
# registry, the machine's code winning over the account's.
exe='C:\Program Files\DOV\dov3.exe'
dov_console() {  # dov_console "lines typed, each ended by \r" arguments...
    local saisie="$1" fin="$travail/fin" args
    shift
    rm -f "$fin"
    printf -v args ' %q' "$@"
    { sleep 2; printf '%s' "$saisie"; while [[ ! -e "$fin" ]]; do sleep 0.2; done; } |
        (cd "$catalogue" && WINEPATH='C:\Program Files\DOV' SHELL=/bin/bash timeout --kill-after=10 120 \
            script -qec "wine cmd /c dov3.exe$args; touch $(printf %q "$fin")" /dev/null) |
        sed 's/\x1b\[1C/ /g; s/\x1b\[[?0-9;]*[a-zA-Z]//g' | tr -d '\r' || true
    touch "$fin"
}
registre() { wine reg query "$1" 2>/dev/null | tr -d '\r'; }

sortie="$(dov_console $'Bravoul\rPerso1\rPerso1\r' --changer-code)"
verifier "le code du compte changé : $(tail -1 <<<"$sortie")" grep -q "Le code d'accès est changé" <<<"$sortie"
verifier "le code du compte est dans HKEY_CURRENT_USER" grep -q empreinte <(registre 'HKCU\Software\Lycee Tarvinel\DOV\codeAcces')
sortie="$(dov_console $'Perso1\rMachine1\rMachine1\r' --changer-code --pour-la-machine)"
verifier "le code de la machine changé : $(tail -1 <<<"$sortie")" grep -q "Le code d'accès est changé" <<<"$sortie"
verifier "le code de la machine est dans HKEY_LOCAL_MACHINE" grep -q empreinte <(registre 'HKLM\Software\Lycee Tarvinel\DOV\codeAcces')
sortie="$(dov_console $'Perso1\rPerso1\rPerso1\r' --exporter gift 4 'refusé.txt')"
verifier "le code du compte ne vaut plus : $(tail -1 <<<"$sortie")" test ! -e "$catalogue/refusé.txt"
sortie="$(dov_console $'Machine1\r' --exporter gift 4 'épreuve à rendre.txt')"
verifier "l'export écrit un fichier au nom accentué" test -s "$catalogue/épreuve à rendre.txt"
verifier "l'export le dit en UTF-8 : $(tail -1 <<<"$sortie")" grep -q "questions exportées dans épreuve à rendre.txt" <<<"$sortie"
sortie="$(dov_console $'Machine1\r' --imprimer 4 'Lecture de plans é.pdf')"
pdf="$catalogue/Lecture de plans é.pdf"
verifier "la version papier au nom accentué : $(tail -1 <<<"$sortie")" test -s "$pdf"
if [[ -s "$pdf" ]]; then
    polices_pdf="$(pdffonts "$pdf" 2>&1 | tail -n +3)"
    echo "$polices_pdf" | sed 's/^/    /'
    # pdffonts' "emb" column, the fifth from the end, says yes for each font.
    verifier "la version papier embarque ses polices" awk 'NF { n++; if ($(NF - 4) != "yes") faute = 1 } END { exit faute || !n }' <<<"$polices_pdf"
    verifier "le texte de la version papier se relit (pdftotext)" grep -q "Sur ce dessin, les traits" <(pdftotext "$pdf" -)
fi
rm -f "$catalogue/épreuve à rendre.txt" "$pdf"

# ---- The windows of the program under Wine, from X: each of its windows is
# an X window inside the Wine desktop's, named by its title. A closed editor
# stays, unmapped: only a viewable one counts.
fenetre_dans() {  # fenetre_dans DESKTOP TITLE: the viewable window of that title
    local id
    for id in $(xwininfo -children -id "$1" 2>/dev/null | grep -aF "\"$2\":" | awk '{ print $1 }'); do
        if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
attendre_fenetre() {  # attendre_fenetre DESKTOP TITLE: waits 30 s at most
    for _ in $(seq 60); do
        if fenetre_dans "$1" "$2"; then return 0; fi
        sleep 0.5
    done
    return 1
}
bureau_nomme() {  # bureau_nomme NAME: the X window of the Wine desktop NAME
    xdotool search --name "^$1 - Wine desktop\$" 2>/dev/null | head -1 || true
}
# Keys go to the X window given the focus (the program's own, inside its
# desktop; the desktop's does not pass them on when the pointer is away).
touches() {  # touches WINDOW KEY...
    local f="$1"
    shift
    timeout 10 xdotool windowfocus --sync "$f" >/dev/null 2>&1 || true
    xdotool key --delay 150 "$@"
    sleep 0.4
}
taper() {  # taper WINDOW TEXT
    timeout 10 xdotool windowfocus --sync "$1" >/dev/null 2>&1 || true
    xdotool type --delay 60 "$2"
    sleep 0.3
}
# A window Wine shows after start-up (a popup, the editor) reaches the X
# screen only once X asks it to be drawn: mapping it again does.
redessiner() {  # redessiner WINDOW
    timeout 10 xdotool windowunmap --sync "$1" >/dev/null 2>&1 || true
    timeout 10 xdotool windowmap --sync "$1" >/dev/null 2>&1 || true
    sleep 1.5
}
capturer() {  # capturer DESKTOP FILE [WIDTHxHEIGHT]: a screenshot of the desktop, from its top left
    xwd -id "$1" -silent | convert xwd:- -crop "${3:-1280x1024}+0+0" +repage -strip "png:$2"
}
# The code and the title are confirmed by a double click in their box, as
# the earlier program did; no key does it (Enter does not). The boxes' places
# are the form's; the form's client area is found on screen by its silver
# picture, at (17, 128) in it at start.
origine_client() {  # origine_client DESKTOP: "x y" of the main window's client area in the desktop
    local p
    p="$(xwd -id "$1" -silent | convert xwd:- -crop 300x500+0+0 txt:- 2>/dev/null | grep -m1 '#C0C0C0' | cut -d: -f1 || true)"
    if [[ -z "$p" ]]; then return 1; fi
    echo "$((${p%,*} - 17)) $((${p#*,} - 128))"
}
double_clic() {  # double_clic X Y, screen coordinates
    timeout 10 xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1 || true
    sleep 0.8
}

# ---- 3. A test taken by keys.
printf 'enregistrer=oui\r\n' >"$catalogue/resultats.ini"
seconde=1700000000
# The order the program draws: tirerOrdre() of src/questionnaire/melange.cpp
# over the C runtime's rand() (x = x * 214013 + 2531011, bits 16 to 30),
# seeded once since the second never changes. Then each question's right
# boxes, from the questionnaire's file (fields end with a zero byte:
# question, number of answers, right code, picture, help, the answers).
mapfile -t reponses < <(perl -e '
    use strict; use warnings;
    my ($graine, $fichier) = @ARGV;
    open(my $f, "<:raw", $fichier) or die "$fichier: $!";
    local $/; my @champ = split(/\0/, <$f>, -1);
    my (@code, $i);
    for ($i = 0; $i + 2 < @champ; $i += 5 + $champ[$i + 1]) { push @code, $champ[$i + 2]; }
    my $n = @code;
    my (%ordre, $x);
    $x = $graine % 4294967296;
    for my $k (1 .. $n - 1) {
        for (;;) {
            $x = ($x * 214013 + 2531011) % 4294967296;
            my $s = (int($x / 65536) % 32768) % $n + 1;
            if (!exists $ordre{$s}) { $ordre{$s} = $k; last; }
        }
    }
    for my $j (1 .. $n) { if (!exists $ordre{$j}) { $ordre{$j} = $n; last; } }
    # $ordre{j}: the file position of the j-th question shown; its right
    # boxes are the digits 1 of its code, the last digit being box 1.
    for my $j (1 .. $n) {
        my $c = $code[$ordre{$j} - 1];
        my @t = grep { substr(reverse($c), $_ - 1, 1) eq "1" } 1 .. length($c);
        print "$ordre{$j}: @t\n";
    }' "$seconde" "$catalogue/dovQ4")
nombre=${#reponses[@]}
echo "essai-windows : ${nombre} questions, dans l'ordre tiré (position dans le fichier : cases justes) : ${reponses[*]}"

# In a Wine desktop of its own, which manages the windows as Windows does
# (Xvfb has no window manager).
(cd "$catalogue" && DOV_SECONDE_DU_MELANGE=$seconde exec wine explorer /desktop=DOV,1280x1024 "$exe" \
    </dev/null >"$travail/programme.log" 2>&1) &
fenetre=""
for _ in $(seq 120); do
    if xdotool search --name "Lycée Tarvinel" >/dev/null 2>&1; then
        fenetre="$(xdotool search --name "Wine desktop" 2>/dev/null | head -1 || true)"
    fi
    if [[ -n "$fenetre" ]]; then break; fi
    sleep 0.5
done
verifier "la fenêtre principale s'ouvre sous Wine" test -n "$fenetre"
if [[ -n "$fenetre" ]]; then
    sleep 2
    if [[ -n "$captures" ]]; then
        capturer "$fenetre" "$captures/ecran-windows-principale.png" 640x480
    fi
    # The keys to the program's window (the screen is wider than the
    # desktop: the pointer, at its centre, is outside it).
    xdotool mousemove 640 512 || true
    cible="$(fenetre_dans "$fenetre" "Lycée Tarvinel Valdorne 99000" || echo "$fenetre")"
    xdotool windowfocus --sync "$cible" || true
    touche() { xdotool key --delay 150 "$@"; sleep 0.4; }
    # The menu bar from the keyboard: Alt alone (on "Edition", greyed until
    # the code is given), then "Test", opened on "Tout", down to "Lecture de
    # plans", the fourth entry.
    touche alt
    touche Right
    touche Down
    touche Down Down Down
    touche Return
    sleep 1
    if [[ -n "$captures" ]]; then
        capturer "$fenetre" "$captures/ecran-windows-test.png"
        xdotool windowfocus --sync "$cible" || true
    fi
    premiere=1
    for r in "${reponses[@]}"; do
        if [[ "$premiere" == 1 ]]; then
            # No box ticked: wrong ("FAUX"), one error, the question missed.
            touche Return
            premiere=0
        fi
        for t in ${r#*:}; do touche "$t"; done
        # Enter once: "JUSTE"; once more: the next question.
        touche Return
        touche Return
    done
    sleep 1
    xwd -root -silent >"$travail/ecran.xwd" 2>/dev/null || true
    # The Wine desktop ends with its last window.
    touche alt+F4
fi
timeout --kill-after=10 60 wineserver -w || true

csv="$(find "$catalogue/resultats" -name '*.csv' | head -1)"
verifier "le résultat du test est enregistré" test -n "$csv"
if [[ -n "$csv" ]]; then
    manquee="${reponses[0]%%:*}"
    ligne="$(grep -a ';Lecture de plans;' "$csv" | tail -1 | tr -d '\r')"
    echo "essai-windows : $ligne"
    IFS=';' read -r -a champs <<<"$ligne"
    verifier "questions : ${champs[5]:-} sur $nombre" test "${champs[5]:-}" = "$nombre"
    verifier "réponses justes du premier coup : ${champs[6]:-} sur $((nombre - 1))" test "${champs[6]:-}" = "$((nombre - 1))"
    verifier "erreurs : ${champs[7]:-} sur 1" test "${champs[7]:-}" = 1
    verifier "fin : ${champs[8]:-}" test "${champs[8]:-}" = "terminé"
    verifier "question manquée : ${champs[10]:-} sur $manquee" test "${champs[10]:-}" = "$manquee"
fi

# ---- Two stations on one folder: two dov3.exe processes import at once
# into the same catalogue, each under the folder's lock (LockFileEx); both
# imports are kept, each under a number of its own.
sortie="$(dov_console $'Machine1\r' --exporter gift 4 'plans.txt')"
cp "$catalogue/plans.txt" "$catalogue/plans2.txt"
dov_import() { dov_console $'Machine1\r' --importer "$1" >"$travail/import-$1.log"; }
# Each process in a folder of its own for its end marker.
( travail="$travail/a" && mkdir -p "$travail" && dov_import plans.txt ) &
premier=$!
( travail="$travail/b" && mkdir -p "$travail" && dov_import plans2.txt ) &
second=$!
wait "$premier" "$second" || true
mv "$travail/a/import-plans.txt.log" "$travail/b/import-plans2.txt.log" "$travail/" 2>/dev/null || true
cat "$travail/import-plans.txt.log" "$travail/import-plans2.txt.log" 2>/dev/null | grep importées | sed 's/^/    /' || true
verifier "deux imports en même temps depuis deux processus : les deux gardés" \
    test "$(grep -c importées "$travail/import-plans.txt.log" "$travail/import-plans2.txt.log" 2>/dev/null | awk -F: '{ n += $2 } END { print n }')" = 2
verifier "NbItem compte les deux : $(tr -d '\r\n \0' <"$catalogue/NbItem")" test "$(tr -d '\r\n \0' <"$catalogue/NbItem")" = 6
verifier "les deux questionnaires importés sont entiers et identiques" cmp -s "$catalogue/dovQ5" "$catalogue/dovQ6"
rm -f "$catalogue/plans.txt" "$catalogue/plans2.txt"

# ---- Two stations on one folder, as teachers use them: two dov3.exe, each
# in a Wine desktop of its own (side by side on the screen), on the
# installed catalogue. Both open the editing with the station's code; each
# creates a questionnaire and types its question in the editor while the
# other is open, and both have read the catalogue before either saves. A
# saves first; B saves on its old view of the catalogue: under the folder's
# lock it reads the catalogue again, keeps A's questionnaire and puts its own
# after it.
nb_avant="$(tr -d '\r\n \0' <"$catalogue/NbItem")"
empreintes() { (cd "$catalogue" && for i in $(seq 2 "$nb_avant"); do sha256sum "dovNB$i" "dovQ$i"; done); }
avant_postes="$(empreintes)"
for poste in A B; do
    (cd "$catalogue" && exec wine explorer "/desktop=DOV$poste,1280x1024" "$exe" \
        </dev/null >"$travail/poste-$poste.log" 2>&1) &
done
declare -A bureau principale x0 y0
pret=1
for poste in A B; do
    bureau[$poste]=""
    for _ in $(seq 60); do
        bureau[$poste]="$(bureau_nomme "DOV$poste")"
        if [[ -n "${bureau[$poste]}" ]]; then break; fi
        sleep 0.5
    done
    principale[$poste]="$(if [[ -n "${bureau[$poste]}" ]]; then attendre_fenetre "${bureau[$poste]}" "Lycée Tarvinel Valdorne 99000"; fi || true)"
    if [[ -z "${principale[$poste]}" ]]; then pret=0; fi
done
verifier "deux postes : les deux fenêtres principales s'ouvrent, chacune dans son bureau Wine" test "$pret" = 1
if [[ "$pret" == 1 ]]; then
    timeout 10 xdotool windowmove --sync "${bureau[B]}" 1280 0 || true
    sleep 2
    for poste in A B; do
        origine=""
        for _ in $(seq 10); do
            if origine="$(origine_client "${bureau[$poste]}")"; then break; fi
            redessiner "${principale[$poste]}"
        done
        if [[ -z "$origine" ]]; then
            echo "essai-windows : poste $poste : l'image grise n'est pas trouvée à l'écran ; la zone cliente est supposée en (0, 38)"
            origine="0 38"
        fi
        read -r x0[$poste] y0[$poste] <<<"$origine"
        # The desktop's place on the screen.
        if [[ "$poste" == B ]]; then x0[$poste]=$((x0[$poste] + 1280)); fi
    done
    echo "essai-windows : zone cliente des fenêtres principales : A (${x0[A]}, ${y0[A]}), B (${x0[B]}, ${y0[B]})"

    # The editing opened with the code: "A propos" > "Code" (Alt alone is on
    # "Edition", greyed), Tab to the box, the code, a double click in it.
    for poste in A B; do
        f="${principale[$poste]}"
        touches "$f" alt
        touches "$f" Right
        touches "$f" Right
        touches "$f" Down
        touches "$f" Down
        touches "$f" Return
        touches "$f" Tab
        taper "$f" Machine1
        double_clic $((x0[$poste] + 64 + 68)) $((y0[$poste] + 176 + 10)) # Edit1, at (64, 176), 137 x 21
    done

    # What a teacher sees: "Lecture de plans" chosen in "Test" (editing
    # open, it is loaded, no test starts), then "Edition" > "Modifier une
    # Question", the seventh entry: the editor on its first question.
    f="${principale[A]}"
    touches "$f" alt
    touches "$f" Right
    touches "$f" Down
    touches "$f" Down Down Down
    touches "$f" Return
    sleep 1
    touches "$f" alt
    touches "$f" Down
    touches "$f" Down Down Down Down Down Down
    touches "$f" Return
    editeur="$(attendre_fenetre "${bureau[A]}" Form2 || true)"
    verifier "l'édition ouverte par le code, « Modifier une Question » ouvre l'éditeur" test -n "$editeur"
    if [[ -n "$editeur" ]]; then
        if [[ -n "$captures" ]]; then
            redessiner "$editeur"
            capturer "${bureau[A]}" "$captures/ecran-windows-editeur.png" 640x480
        fi
        # Closed by its title bar's button: nothing changes.
        touches "$editeur" alt+F4
        sleep 1
    fi

    # Each station: "Edition" > "Nouveau questionnaire", Tab to the title's
    # box, the title, a double click in it (Edit2, at (216, 144), 137 x 21):
    # the editor opens on the new questionnaire's first question, on answer
    # 1. Tab goes from answer to answer, after answer 5 to the question, then
    # to "OK", to the help, to box 1; Space ticks it, and two Shift+Tab back
    # to "OK", which Space presses.
    for poste in A B; do
        f="${principale[$poste]}"
        touches "$f" alt
        touches "$f" Down
        touches "$f" Return
        touches "$f" Tab
        taper "$f" "Poste $poste"
        double_clic $((x0[$poste] + 216 + 68)) $((y0[$poste] + 144 + 10))
        e="$(attendre_fenetre "${bureau[$poste]}" Form2 || true)"
        verifier "poste $poste : le nouveau questionnaire s'ouvre dans l'éditeur" test -n "$e"
        if [[ -z "$e" ]]; then continue; fi
        sleep 1
        taper "$e" "Reponse $poste un"
        touches "$e" Tab
        taper "$e" "Reponse $poste deux"
        touches "$e" Tab Tab Tab Tab
        taper "$e" "Question du poste $poste"
        touches "$e" Tab Tab
        taper "$e" "Aide du poste $poste"
        touches "$e" Tab
        touches "$e" space
        touches "$e" shift+Tab shift+Tab
        touches "$e" space
        sleep 1
        verifier "poste $poste : « OK » ferme l'éditeur" sh -c "! xwininfo -id $e 2>/dev/null | grep -q IsViewable"
    done

    # "Edition" > "Enregistrer sur Disque", the sixth entry: A, then B.
    for poste in A B; do
        f="${principale[$poste]}"
        touches "$f" alt
        touches "$f" Down
        touches "$f" Down Down Down Down Down
        touches "$f" Return
        sleep 2
        echo "essai-windows : poste $poste enregistré, NbItem : $(tr -d '\r\n \0' <"$catalogue/NbItem")"
    done
    for poste in A B; do touches "${principale[$poste]}" alt+F4; done
    for _ in $(seq 40); do
        if [[ -z "$(bureau_nomme DOVA)$(bureau_nomme DOVB)" ]]; then break; fi
        sleep 0.5
    done
    verifier "les deux postes se ferment sans rien demander" test -z "$(bureau_nomme DOVA)$(bureau_nomme DOVB)"
fi
timeout --kill-after=10 60 wineserver -w || wineserver -k || true

# On disk: both kept, A's at the first free number, B's after it, each with
# the exact bytes of what its station typed (fields each ended by a zero
# byte: question, number of answers, right code, picture, help, answers).
# The picture is the one last chosen or shown in an editor: none for B,
# that of the question A's editor showed for A.
champ() {  # champ FILE N: the N-th field of a questionnaire's file, from 0
    perl -e 'local $/; open(my $f, "<:raw", $ARGV[0]) or exit 1; my @c = split(/\0/, <$f>, -1); print $c[$ARGV[1]] // ""' "$1" "$2"
}
declare -A image=([A]="$(champ "$catalogue/dovQ4" 3)" [B]=V.bmp)
nb="$(tr -d '\r\n \0' <"$catalogue/NbItem")"
verifier "deux postes : NbItem compte les deux nouveaux questionnaires : $nb sur $((nb_avant + 2))" test "$nb" = "$((nb_avant + 2))"
mapfile -t titres < <(tr '\0' '\n' <"$catalogue/Item")
verifier "deux postes : « Poste A » puis « Poste B » à la fin du catalogue : ${titres[*]: -2}" \
    test "${titres[$nb_avant]:-}|${titres[$((nb_avant + 1))]:-}|${#titres[@]}" = "Poste A|Poste B|$((nb_avant + 2))"
k=$nb_avant
for poste in A B; do
    k=$((k + 1))
    verifier "poste $poste : dovNB$k compte sa question" cmp -s "$catalogue/dovNB$k" <(printf '1\0')
    printf '%s\0' "Question du poste $poste" 2 1 "${image[$poste]}" "Aide du poste $poste" "Reponse $poste un" \
        "Reponse $poste deux" >"$travail/attendu-$poste"
    verifier "poste $poste : dovQ$k tient ce que le poste a tapé" cmp -s "$catalogue/dovQ$k" "$travail/attendu-$poste"
    if ! cmp -s "$catalogue/dovQ$k" "$travail/attendu-$poste"; then
        echo "    dovQ$k : $(tr '\0' '|' <"$catalogue/dovQ$k")"
    fi
done
verifier "deux postes : les $((nb_avant - 1)) questionnaires d'avant sont intacts" test "$(empreintes)" = "$avant_postes"
# "Tout": every questionnaire's file in catalogue order, each copied as the
# C runtime's text mode reads and writes it (carriage returns dropped, a
# byte 26 ending the file, each line feed written CR LF).
for i in $(seq 2 "$nb"); do echo "$catalogue/dovQ$i"; done | perl -e '
    binmode STDOUT;
    while (my $nom = <STDIN>) {
        chomp $nom;
        open(my $f, "<:raw", $nom) or die "$nom: $!";
        local $/;
        my $b = <$f>;
        $b =~ s/\x1a.*//s;
        $b =~ tr/\r//d;
        $b =~ s/\n/\r\n/g;
        print $b;
    }' >"$travail/tout-attendu"
verifier "deux postes : « Tout » (dovQ1) tient les questions de tous les questionnaires, dans l'ordre" \
    cmp -s "$catalogue/dovQ1" "$travail/tout-attendu"
verifier "deux postes : dovNB1 compte $(tr -d '\0' <"$catalogue/dovNB1") questions" \
    test "$(tr -d '\0' <"$catalogue/dovNB1")" = "$(for i in $(seq 2 "$nb"); do tr -d '\0' <"$catalogue/dovNB$i"; echo; done | awk '{ n += $1 } END { print n }')"
restes="$(cd "$catalogue" && find . -maxdepth 1 \( -name '*.dov-*' -o -name dov.annulation \) -print)"
verifier "deux postes : aucun fichier provisoire laissé${restes:+ : $restes}" test -z "$restes"
verifier "deux postes : le journal est celui d'une opération finie" \
    sh -c '[ ! -s "$1" ] || [ "$(head -c 1 "$1")" = X ]' sh "$catalogue/dov.journal"

# ---- 4. The silent uninstall keeps the catalogue.
avant="$(cd "$catalogue" && find . -type f -exec sha256sum {} + | sort)"
timeout --kill-after=30 300 wine "$programme/desinstaller.exe" /S </dev/null || true
timeout --kill-after=30 300 wineserver -w
for _ in $(seq 20); do
    if [[ ! -e "$programme/dov3.exe" ]]; then break; fi
    sleep 0.5
done
verifier "le programme est désinstallé" test ! -e "$programme/dov3.exe"
verifier "l'entrée du menu Démarrer est retirée" test ! -e "$raccourci"
apres="$(cd "$catalogue" && find . -type f -exec sha256sum {} + | sort)"
verifier "le catalogue reste entier après la désinstallation ($(wc -l <<<"$avant") fichiers)" test "$avant" = "$apres"

if [[ "$echecs" -gt 0 ]]; then
    echo "essai-windows : $echecs vérifications ont échoué" >&2
    exit 1
fi
echo "essai-windows : toutes les vérifications ont réussi"
