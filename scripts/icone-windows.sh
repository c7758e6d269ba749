#!/usr/bin/env bash
# Writes src/fenetres/dov3.ico, the icon inside dov3.exe (its .rc file), from
# the program's own pictures of its icon in docs/icones/ (scripts/captures.sh
# draws them): one entry per size, each a PNG, as Windows Vista and later
# read them.
#
#   scripts/icone-windows.sh
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sortie="$racine/src/fenetres/dov3.ico"
tailles=(16 24 32 48 64 128)

# Little-endian 16 and 32 bits, as bytes.
mot() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
double() { mot $(($1 & 65535)); mot $((($1 >> 16) & 65535)); }

{
    mot 0; mot 1; mot ${#tailles[@]}
    position=$((6 + 16 * ${#tailles[@]}))
    for t in "${tailles[@]}"; do
        n=$(stat -c %s "$racine/docs/icones/dov-$t.png")
        printf "\\x$(printf %02x $((t & 255)))\\x$(printf %02x $((t & 255)))\\x00\\x00"
        mot 1; mot 32; double "$n"; double "$position"
        position=$((position + n))
    done
    for t in "${tailles[@]}"; do cat "$racine/docs/icones/dov-$t.png"; done
} >"$sortie.tmp"
mv "$sortie.tmp" "$sortie"
echo "icone-windows : $sortie"
