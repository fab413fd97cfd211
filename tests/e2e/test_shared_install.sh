#!/usr/bin/env bash
# Two shells on one installation folder, as two desks of a small firm use it: each holds a
# window file of its own while it runs, a file let go by a shell that ended is taken again,
# and a help page saved while another user's sqlite3 holds the help file for a second is
# stored with no box.
build=$1
source "$(dirname "$0")/lib.sh"
command -v sqlite3 >/dev/null || { echo "SKIP: no sqlite3 shell"; exit 0; }
command -v flock >/dev/null || { echo "SKIP: no flock"; exit 0; }

# held FILE: true when another process holds the file's lock (flock -n cannot take it).
held() { ! flock -n "$1" true; }

prepare_install "$build"
start_vantm "$build"
wait_for "Terceros"
PANE=e2e2 start_vantm "$build"
PANE=e2e2 wait_for "Terceros"
[ -f "$WORK/SCREN000.VMM" ] || fail "no SCREN000.VMM"
[ -f "$WORK/SCREN001.VMM" ] || fail "the second shell has no window file of its own"
held "$WORK/SCREN000.VMM" || fail "SCREN000.VMM is not held by the first shell"
held "$WORK/SCREN001.VMM" || fail "SCREN001.VMM is not held by the second shell"

# A help page saved in the first shell while another user's sqlite3 holds MAEHEL for 1 s.
keys F1
wait_for "Pantalla de Ayuda"
keys F2
keys -l "Editado en la mesa A"
keys Enter Enter Enter Enter
rm -f "$WORK/held"
{ printf 'BEGIN EXCLUSIVE;\n.shell touch %s/held\n.shell sleep 1\nROLLBACK;\n' "$WORK"; } | sqlite3 "$WORK/MAEHEL" &
other=$!
for _ in $(seq 200); do [ -e "$WORK/held" ] && break; sleep 0.05; done
[ -e "$WORK/held" ] || fail "sqlite3 did not take its lock"
keys Enter                              # the fifth line: the save begins under the lock
wait "$other"
sleep 0.5
screen_text | grep -qE "Archivo ocupado|Registro ocupado|No actualiza" && fail "the save reported the lock"
saved=$(sqlite3 "$WORK/MAEHEL" "SELECT count(*) FROM records WHERE instr(CAST(record AS TEXT), 'Editado en la mesa A') > 0")
[ "$saved" = "1" ] || fail "the page was not stored ($saved)"
keys Escape
wait_gone "Pantalla de Ayuda"

# The first shell ends: its window file is let go, and a third shell takes it again.
keys d
wait_for "Confirma"
keys Enter Enter
wait_for "EXIT="
held "$WORK/SCREN000.VMM" && fail "SCREN000.VMM is still held after its shell ended"
PANE=e2e3 start_vantm "$build"
PANE=e2e3 wait_for "Terceros"
held "$WORK/SCREN000.VMM" || fail "the third shell did not take SCREN000.VMM again"
[ -e "$WORK/SCREN002.VMM" ] && fail "the third shell made a new window file"
echo "PASS: two shells on one installation"
