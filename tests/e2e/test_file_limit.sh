#!/usr/bin/env bash
# A file-size limit (ulimit -f) in a real terminal: a copy that outgrows it fails like a copy
# onto a full disk, says so and leaves the target as it was, and the shell runs on; a command
# it runs meets the limit as it would without the shell.
build=$1
source "$(dirname "$0")/lib.sh"

prepare_install "$build"
head -c 400000 /dev/urandom >"$WORK/GRANDE.DAT"
printf 'contenido anterior\n' >"$WORK/DESTINO.DAT"
ulimit -f 256                           # 256 KiB, for the shell that tmux starts below

start_vantm "$build"
wait_for "Terceros"
keys u Down Down Down Down Down Enter   # item 5: Copia archivo
wait_for "Archivo Origen"
keys -l "GRANDE.DAT"
keys Enter
keys -l "DESTINO.DAT"
keys Enter
keys N Enter                            # no file of the system; confirmed
wait_for "No se copio, disco lleno: GRANDE.DAT en DESTINO.DAT"
[ "$(cat "$WORK/DESTINO.DAT")" = "contenido anterior" ] || fail "the target changed"
leftover=$(find "$WORK" -maxdepth 1 -name '.vantm-copy-*')
[ -z "$leftover" ] || fail "a half-made copy was left: $leftover"
keys x
wait_gone "No se copio"

keys u Down Down Down Down Down Down Down Enter   # item 7: Comando externo
wait_for "Comando externo"
keys -l 'head -c 400000 /dev/zero > cero.bin; echo estado=$?'
keys Enter
wait_for "estado=153"                   # ended by SIGXFSZ, as outside the shell
keys x
wait_for "UTILIDADES"

keys d
wait_for "Confirma"
keys Enter Enter
wait_for "EXIT=0"
echo "PASS: the file-size limit"
