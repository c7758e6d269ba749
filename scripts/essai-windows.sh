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
#  4. the uninstaller runs silently: the program is gone, every file of the
#     catalogue (the pupil's results included) is still there, unchanged.
#
#   scripts/essai-windows.sh
#
# The questions of a test come in an order drawn from the clock; the run
# fixes the second the program draws it with (DOV_SECONDE_DU_MELANGE) and
# works the order out as the program does, with the C runtime's rand().
# Exits 0 when every check held; each failed check is said.
# DOV_JOBS=N     build with N jobs (all cores by default)
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-windows-programme"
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
Xvfb "$ecran" -screen 0 1280x1024x24 -nolisten tcp >"$travail/xvfb.log" 2>&1 &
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
    xdotool windowfocus --sync "$fenetre" || true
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
