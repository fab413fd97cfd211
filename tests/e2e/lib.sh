# Shared helpers of the end-to-end tests: a private tmux server, polling for screen text.
# Usage: source lib.sh; start_vantm <build> [extra env...]; wait_for TEXT; keys ...; finish
# Every helper works on the tmux session named by PANE (default "e2e"): PANE=e2e2 start_vantm
# runs a second shell beside the first, and PANE=e2e2 keys ... types into it.
set -u
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 0
fi
SOCK="vantm-e2e-$$-$RANDOM"
TMUX_CMD=(tmux -L "$SOCK" -f /dev/null)
cleanup() { "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true; [ -n "${WORK:-}" ] && rm -rf "$WORK"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  screen_text
  echo "----------------"
  exit 1
}

screen_text() { "${TMUX_CMD[@]}" capture-pane -p -t "${PANE:-e2e}" 2>/dev/null; }

# wait_for TEXT [SECONDS]: polls the screen until TEXT shows.
wait_for() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "waited ${limit}s for: $text"
}

# wait_gone TEXT [SECONDS]
wait_gone() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if ! screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "waited ${limit}s for this to go: $text"
}

# pane_flag NAME: a tmux format flag of the pane (alternate_on, mouse_any_flag, cursor_flag).
pane_flag() { "${TMUX_CMD[@]}" display -p -t "${PANE:-e2e}" "#{$1}"; }

keys() { "${TMUX_CMD[@]}" send-keys -t "${PANE:-e2e}" "$@"; sleep 0.15; }

# prepare_install BUILD: a fresh copy of the demo installation in $WORK (a test may change
# it before start_vantm).
prepare_install() {
  WORK=$(mktemp -d)
  cp -r "$1/demo-install/." "$WORK/"
}

# start_vantm BUILD [ARGS...]: runs the shell on the copy of the demo installation (made now
# unless prepare_install made it) in an 80x25 pane; when the shell ends the pane shows
# "EXIT=<code>".
start_vantm() {
  local build=$1
  shift
  [ -n "${WORK:-}" ] || prepare_install "$build"
  "${TMUX_CMD[@]}" new-session -d -s "${PANE:-e2e}" -x 80 -y 25 \
    "cd '$WORK' && VANTM_HOME='$WORK' VANTM_MODULES='$build/modules' TERM=${E2E_TERM:-xterm-256color} '$build/vantm' $* ; echo EXIT=\$?; sleep 60"
}
