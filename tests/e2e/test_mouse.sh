#!/usr/bin/env bash
# Clicks in a real terminal (xterm SGR mouse reports through tmux): bar title -> application
# line -> sub-menu line -> task, then back from the module; a click that opens the copy
# dialog, whose source field then takes what is typed and Ctrl-End; out with a click.
build=$1
source "$(dirname "$0")/lib.sh"

# click ROW COL: a left-button press and release at screen row/column counted from 0.
click() {
  local y=$(($1 + 1)) x=$(($2 + 1))
  "${TMUX_CMD[@]}" send-keys -t e2e -l $'\e'"[<0;${x};${y}M"$'\e'"[<0;${x};${y}m"
  sleep 0.2
}

start_vantm "$build"
wait_for "Terceros"
flag=$("${TMUX_CMD[@]}" display -p -t e2e '#{mouse_any_flag}')
[ "$flag" = "1" ] || fail "mouse reporting is not on at the menu"
click 1 25                 # the UTILIDADES title
wait_for "Calculadora"
click 1 5                  # the APLICACIONES title
wait_for "Terceros"
click 3 6                  # the Terceros line: its hot letter opens the sub-menu
wait_for "CLIENTES"
click 6 30                 # the second sub-menu line: its task list
wait_for "PROVEEDORES"
screen_text | sed -n 7p | grep -q "ALTA DE PROVEEDORES" || fail "task list of item 2 not open"
click 7 55                 # the second task row starts its module
wait_for "DEMOAPP2"
keys x
wait_gone "DEMOAPP2"
wait_for "LISTADO DE PROVEEDORES"
flag=$("${TMUX_CMD[@]}" display -p -t e2e '#{mouse_any_flag}')
[ "$flag" = "1" ] || fail "mouse reporting is off after the module returned"
click 1 25                 # UTILIDADES
wait_for "Copia archivo"
click 7 25                 # Copia archivo: press and release are one click, the source waits
wait_for "Archivo Origen"
keys -l "ABCDEF"           # typed over the name the field kept: nothing of it is left
wait_for "[ABCDEF "
screen_text | sed -n 8p | grep -qE '\[ABCDEF +\]' || fail "not typed into the source field as it stood"
keys Home Right Right C-End
wait_for "[AB  "
screen_text | sed -n 8p | grep -qE '\[AB +\]' || fail "Ctrl-End did not clear to the end of the field"
keys Enter Enter           # an empty target leaves the dialog
wait_gone "Archivo Origen"
click 0 1                  # row 0, column 1 ends the program without a question
wait_for "EXIT=" 10
screen_text | grep -q "Fin ejecucion sistema" || fail "no closing line"
echo "PASS: clicks through bar, application, sub-menu line, task and the copy dialog"
