#!/usr/bin/env bash
# Help and desk utilities in a real terminal: the help window from F1, the version screen,
# the calculator from F9, an external command; each gives the menu screen back.
build=$1
source "$(dirname "$0")/lib.sh"

start_vantm "$build"
wait_for "Terceros"
keys F1                                 # at the bar, before any application
wait_for "Pantalla de Ayuda"
wait_for "Menú principal del sistema VANT."
keys Escape
wait_gone "Pantalla de Ayuda"
wait_for "Terceros"

keys u                                  # UTILIDADES
wait_for "Calculadora"
keys Down Down Down Down Enter          # item 4: Version
wait_for "1.3"
keys x
wait_gone "1.3"

keys F9                                 # the calculator
sleep 0.3
keys 2 + 3 =
wait_for "5"
screen_text | grep -qE "(^|[^0-9])5([^0-9]|$)" || fail "2+3 did not give 5"
keys Escape
sleep 0.3

keys u Down Down Down Down Down Down Down Enter   # item 7: Comando externo
wait_for "Comando externo"
keys -l "echo hecho > salida.txt; echo salida-visible"
keys Enter
wait_for "salida-visible"               # what the command wrote stays readable
wait_for "Pulse una tecla para volver al menu"
keys x                                  # the pause after the command
wait_for "UTILIDADES"
[ "$(cat "$WORK/salida.txt" 2>/dev/null)" = "hecho" ] || fail "the external command did not run"

keys d
wait_for "Confirma"
keys Enter Enter
wait_for "EXIT="
echo "PASS: help and desk utilities"
