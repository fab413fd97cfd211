#!/usr/bin/env bash
# The whole road in a real terminal: start on the demo installation, open an application,
# a sub-menu item and a task, see the module's screen, come back to the same task list with
# the same row lit, and leave through the exit menu.
build=$1
source "$(dirname "$0")/lib.sh"

start_vantm "$build"
wait_for "APLICACIONES"
wait_for "Terceros"
keys Enter            # into the pull-down
wait_for "TERCEROS"
keys Enter            # the sub-menu of Terceros
wait_for "CLIENTES"
keys Enter            # the task list of its first item
wait_for "ALTA DE CLIENTES"
keys Down             # row 2
wait_for "Alta de clientes"
keys Enter            # start the task's module
wait_for "DEMOAPP1"
screen_text | grep -q "Pulse una tecla" || fail "the module's prompt is missing"
keys x                # the module returns on a key
wait_gone "Pulse una tecla"
wait_for "CLIENTES"
row2=$(screen_text | sed -n 8p)
echo "$row2" | grep -q "MODIFICACI" || fail "the same row is not lit again: $row2"
keys d                # the exit menu
wait_for "Confirma"
keys Enter Enter
wait_for "EXIT=" 10
screen_text | grep -q "Fin ejecucion sistema" || fail "no closing line"
code=$(screen_text | sed -n 's/^EXIT=\([0-9]*\).*/\1/p' | head -1)
[ "$code" = "0" ] || fail "exit code $code"
echo "PASS: the whole road"
