#!/usr/bin/env bash
# Signals in a real terminal, the shell started as an interactive shell starts a program (a
# job of its own): Ctrl-C at the menus and in a dialog does what Esc does there and never
# ends the run; inside an external command it ends the command and the shell comes back;
# SIGHUP and SIGTERM end the run with the terminal given back and take a running command
# with it; as process 1 the end is 128 + the signal. Also: after a command that leaves the
# keypad in application mode the calculator still takes it, and the output of a second
# command starts on a line of its own.
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"

# start_job BUILD: the shell as a job of its own in an 80x25 pane (bash with job control, as
# a terminal's shell starts it); the pane shows "EXIT=<code>" when it ends. ONE_PID=1 runs it
# as process 1 of a PID namespace of its own.
start_job() {
  local build=$1
  [ -n "${WORK:-}" ] || prepare_install "$build"
  local run="'$build/vantm'"
  [ "${ONE_PID:-0}" = 1 ] && run="unshare --pid --fork '$build/vantm'"
  cat >"$WORK/run.sh" <<SH
set -m
cd '$WORK'
export VANTM_HOME='$WORK' VANTM_MODULES='$build/modules' TERM=xterm-256color
$run
echo EXIT=\$?
sleep 60
SH
  "${TMUX_CMD[@]}" new-session -d -s e2e -x 80 -y 25 "bash '$WORK/run.sh'"
}

# The process of the shell: the child of the pane's bash (its own child under unshare).
shell_pid() {
  local pane p
  pane=$(pane_flag pane_pid)
  p=$(ps -o pid= --ppid "$pane" | tr -d ' ' | head -n 1)
  [ "${ONE_PID:-0}" = 1 ] && p=$(ps -o pid= --ppid "$p" | tr -d ' ' | head -n 1)
  echo "$p"
}

# Every process below PID (its children, theirs, ...).
descendants() {
  local kid
  for kid in $(ps -o pid= --ppid "$1"); do
    echo "$kid"
    descendants "$kid"
  done
}

# Whether PID still runs (a zombie no one reaps does not count).
runs() {
  local st
  st=$(ps -o stat= -p "$1" 2>/dev/null | tr -d ' ')
  [ -n "$st" ] && [ "${st#Z}" = "$st" ]
}

# Waits until the command the shell runs has the terminal (its foreground is no longer the
# shell's process group).
wait_command_foreground() {
  local pid own fg
  pid=$(shell_pid)
  own=$(ps -o pgid= -p "$pid" | tr -d ' ')
  for _ in $(seq 200); do
    fg=$(ps -o tpgid= -p "$pid" | tr -d ' ')
    [ -n "$fg" ] && [ "$fg" != "$own" ] && [ "$fg" != "-1" ] && return 0
    sleep 0.05
  done
  fail "the command never took the terminal"
}

exit_code() { screen_text | sed -n 's/^EXIT=\([0-9]*\).*/\1/p' | head -n 1; }

check_restored() {
  [ "$(pane_flag alternate_on)" = "0" ] || fail "still on the alternate screen"
  [ "$(pane_flag mouse_any_flag)" = "0" ] || fail "mouse reporting left on"
  [ "$(pane_flag cursor_flag)" = "1" ] || fail "cursor left hidden"
}

# ---- Ctrl-C never ends the run ---------------------------------------------------------------
start_job "$build"
wait_for "Terceros"
keys C-c                                  # at the bar: Esc brings up the exit menu
wait_for "Confirma"
command_form() {                          # UTILIDADES, item 7: Comando externo
  keys u
  wait_for "Calculadora"
  keys Down Down Down Down Down Down Down Enter
  wait_for "Orden a ejecutar"
}
command_form
keys C-c                                  # in the dialog's field: the exit question
wait_for "Abandona la aplicacion ?"
keys n                                    # no: the blank command runs nothing
wait_gone "Orden a ejecutar"

command_form
keys -l "sleep 30; echo tarde"
keys Enter
wait_command_foreground
keys C-c                                  # the command ends; the shell comes back at once
wait_for "Pulse una tecla para volver al menu" 5
screen_text | grep -q "tarde" && fail "Ctrl-C did not end the command line"
keys x
wait_for "UTILIDADES"

# A second command: its output starts on a line of its own, not after the first one's hint.
command_form
keys -l "echo segunda-salida"
keys Enter
wait_for "Pulse una tecla para volver al menu"
screen_text | grep -q "^segunda-salida" || fail "the second command's output did not start a line"
keys x
wait_for "UTILIDADES"

# A command that leaves the keypad in application mode; the calculator still takes it.
command_form
keys -l "tput smkx"
keys Enter
wait_for "Pulse una tecla para volver al menu"
keys x
wait_for "UTILIDADES"
[ "$(pane_flag keypad_flag)" = "0" ] || fail "the keypad was left in application mode"
keys F9
wait_for "borrar"                       # the calculator's face
keys KP1 KP2 KP+
keys -H 1b 4f 73                          # keypad 3 in application mode: ESC O s
keys KPEnter
for _ in $(seq 100); do
  screen_text | grep -qE "(^|[^0-9])15([^0-9]|$)" && break
  sleep 0.05
done
screen_text | grep -qE "(^|[^0-9])15([^0-9]|$)" || fail "keypad 12+3 did not give 15"
keys Escape
wait_gone "borrar"
keys d
wait_for "Confirma"
keys Enter Enter
wait_for "EXIT="
[ "$(exit_code)" = "0" ] || fail "the run did not end through the exit menu: EXIT=$(exit_code)"
"${TMUX_CMD[@]}" kill-server >/dev/null 2>&1

# ---- SIGHUP and SIGTERM end the run and take a running command with it -----------------------
# end_with SIGNAL CODE: a command line with a job in the background and one in the
# foreground runs; the signal ends the shell with CODE, the terminal as it was, and nothing of
# the command left.
end_with() {
  start_job "$build"
  wait_for "Terceros"
  command_form
  keys -l "sleep 300 & sleep 301; echo tarde"
  keys Enter
  local pid kids k
  pid=$(shell_pid)
  [ -n "$pid" ] || fail "the shell's process was not found"
  kids=""
  for _ in $(seq 100); do
    kids=$(descendants "$pid")
    [ "$(echo "$kids" | wc -w)" -ge 3 ] && break
    sleep 0.05
  done
  [ "$(echo "$kids" | wc -w)" -ge 3 ] || fail "the command's processes were not found"
  kill "-$1" "$pid"
  wait_for "EXIT=" 10
  [ "$(exit_code)" = "$2" ] || fail "SIG$1: expected $2, got $(exit_code)"
  check_restored
  for k in $kids; do
    for _ in $(seq 60); do runs "$k" || break; sleep 0.05; done
    runs "$k" && fail "SIG$1: process $k of the command outlived the shell: $(ps -o args= -p "$k")"
  done
  screen_text | grep -q "tarde" && fail "SIG$1: the command went on after the shell ended"
  "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1
}
end_with HUP 129
end_with TERM 143

# ---- As process 1 -------------------------------------------------------------------------------
if unshare --pid --fork true 2>/dev/null; then
  ONE_PID=1 start_job "$build"
  wait_for "Terceros"
  keys C-c
  wait_for "Confirma"
  pid=$(ONE_PID=1 shell_pid)
  [ -n "$pid" ] || fail "the shell's process was not found"
  kill -TERM "$pid"
  wait_for "EXIT=" 10
  [ "$(exit_code)" = "143" ] || fail "SIGTERM as process 1: expected 143, got $(exit_code)"
  check_restored
else
  echo "no PID namespace here: the run as process 1 is left out"
fi

echo "PASS: signals"
