#!/usr/bin/env bash
# The terminal console in a real terminal (tmux): keyprobe shows the keys and the mouse
# click it decodes, draws code page 437 box lines, gives the terminal back on a stop (Ctrl-Z)
# and takes it again on fg, and leaves the terminal as it found it when it ends with 'q' and
# when it is killed with SIGTERM. Runs once with tmux's own TERM and once with
# TERM=xterm-256color. Skips (exit 0) only when tmux is not installed.
# Usage: test_terminal.sh <build-dir> <source-dir>
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
probe=$build/keyprobe
# tmux keeps and reports UTF-8 only under a UTF-8 locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 0
fi
[ -x "$probe" ] || { echo "FAIL: $probe is missing"; exit 1; }

work=$(mktemp -d)
sock="vantm-$$"
T=(tmux -L "$sock" -f "$work/tmux.conf")
inner_term=tmux-256color
infocmp "$inner_term" >/dev/null 2>&1 || inner_term=screen-256color
printf 'set -g default-terminal %s\nset -g status off\n' "$inner_term" >"$work/tmux.conf"
cleanup() {
  "${T[@]}" kill-server >/dev/null 2>&1 || true
  rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

screen_text() { "${T[@]}" capture-pane -p -t probe 2>/dev/null; }
flag() { "${T[@]}" display -p -t probe "#{$1}" 2>/dev/null; }

fail() {
  echo "FAIL: $*"
  echo "---- pane ----"
  screen_text
  echo "--------------"
  echo "alternate_on=$(flag alternate_on) mouse_any_flag=$(flag mouse_any_flag) cursor_flag=$(flag cursor_flag)"
  exit 1
}

# wait_for TEXT [SECONDS]: polls the pane until TEXT shows.
wait_for() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    screen_text | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "waited ${limit}s for: $text"
}

# wait_flag NAME VALUE [SECONDS]: polls a pane flag until it has VALUE.
wait_flag() {
  local name=$1 want=$2 limit=${3:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    [ "$(flag "$name")" = "$want" ] && return 0
    sleep 0.05
  done
  fail "waited ${limit}s for $name=$want"
}

# The terminal as a shell expects it: normal screen, no mouse reports, cursor on.
check_restored() {
  wait_flag alternate_on 0
  wait_flag mouse_any_flag 0
  wait_flag cursor_flag 1
}

keys() { "${T[@]}" send-keys -t probe "$@"; }

# A 100x30 pane with an interactive shell (job control for Ctrl-Z / fg).
"${T[@]}" new-session -d -s probe -x 100 -y 30 \
  "env -i HOME='$work' PATH='$PATH' TERM='$inner_term' LANG=C.UTF-8 PS1='probe-shell\$ ' bash --norc --noprofile -i" ||
  fail "tmux would not start"
wait_for 'probe-shell$'

# start_probe [ENV...]: runs keyprobe from the shell as a job of its own.
start_probe() {
  keys -l "clear; env $* '$probe'"
  keys Enter
  wait_for "KEYPROBE"
  wait_flag alternate_on 1
  wait_flag mouse_any_flag 1
}

# expect_exit CODE: once the shell is back, its $? must be CODE (after fg, the job's code).
expect_exit() {
  wait_for 'probe-shell$'
  keys -l 'echo "probe-exit=$?"'
  keys Enter
  wait_for "probe-exit=$1"
}

# press KEY EXPECTED: sends a key and waits for its line.
press() {
  keys "$1"
  wait_for "$2" 5
}

# ---- run 1: TERM as tmux sets it -----------------------------------------------------------
start_probe
screen=$(screen_text)
for glyph in "╔══ KEYPROBE ══" "╗" "║ Pulse teclas" "╟──" "╢" "╚══" "╝" "◄─ q = salir"; do
  grep -qF -- "$glyph" <<<"$screen" || fail "box character missing: $glyph"
done
[ "$(flag cursor_flag)" = 0 ] || fail "cursor shown while hidden"

press F1 "KEY 1 1"
press S-F2 "KEY 1 12"
press C-F3 "KEY 1 23"
press M-F4 "KEY 1 34"
press F11 "KEY 1 41"
press PageUp "KEY 1 53"
press PageDown "KEY 1 54"
press Left "KEY 2 3"
press Home "KEY 2 7"
press End "KEY 2 8"
press BTab "KEY 2 10"
press DC "KEY 2 12"
press C-Right "KEY 2 14"
press a "CHR a"
press Z "CHR Z"
keys -l "ñ"
wait_for "CHR ñ" 5
press Enter "ENTER"
press Escape "KEY 1 0"

# A click: the 80x25 screen sits at row 2, column 10 (from 0) of the 100x30 pane, so
# terminal cell (x 15, y 8) counted from 1 is screen row 5, column 4.
keys -H 1b 5b 3c 30 3b 31 35 3b 38 4d
wait_for "MOUSE 27 5 4" 5
keys -H 1b 5b 3c 30 3b 31 35 3b 38 6d
wait_for "MOUSE 28 5 4" 5
# A click in the margin outside the screen is no event: the next key's line follows directly.
keys -H 1b 5b 3c 30 3b 32 3b 32 4d
press F9 "KEY 1 9"
screen_text | grep -q "MOUSE 27 1 " && fail "a click outside the screen became an event"

# Ctrl-Z: the terminal is given back while stopped, taken again and redrawn on fg.
keys C-z
check_restored
wait_for "Stopped"
wait_for 'probe-shell$'

keys -l "fg"
keys Enter
wait_flag alternate_on 1
wait_for "KEYPROBE"
wait_for "KEY 1 9"
wait_flag mouse_any_flag 1
press F6 "KEY 1 6"

keys q
check_restored
expect_exit 0

# ---- run 2: TERM=xterm-256color inside tmux; ended by SIGTERM ------------------------------
start_probe TERM=xterm-256color
press F1 "KEY 1 1"
press S-F2 "KEY 1 12"
press M-F4 "KEY 1 34"
press Home "KEY 2 7"
press Up "KEY 2 5"
keys -H 1b 5b 3c 30 3b 31 31 3b 33 4d
wait_for "MOUSE 27 0 0" 5

# Too small a window shows the message; keys typed meanwhile are not delivered; made large
# enough again, everything is redrawn and keys come through.
"${T[@]}" resize-window -t probe -x 70 -y 20
wait_for "La ventana es demasiado pequena: se necesitan 80x25"
keys F5
sleep 0.3
"${T[@]}" resize-window -t probe -x 100 -y 30
wait_for "KEYPROBE"
press F7 "KEY 1 7"
screen_text | grep -qF "KEY 1 5" && fail "a key typed while the window was too small was delivered"

shell_pid=$(flag pane_pid)
probe_pid=$(ps -o pid= --ppid "$shell_pid" | tr -d ' ' | head -n 1)
[ -n "$probe_pid" ] || fail "keyprobe's process not found"
kill -TERM "$probe_pid"
check_restored
expect_exit 143

echo "PASS"
