#!/usr/bin/env bash
# A module that crashes takes the shell with it, but the terminal is given back in its normal
# state: normal screen, cursor shown, mouse reporting off.
build=$1
source "$(dirname "$0")/lib.sh"

prepare_install "$build"
cat > "$WORK/paramet.txt" <<'TXT'
record
  1   "Z4TE1"
  20  " Pruebas"
end
record
  1   "Z3T11"
  6   "CRASHMOD"
  20  "Tarea que falla"
  55  packed 17.5 +0.00000
end
TXT
rm -f "$WORK/PARAMET"
"$build/tools/mkindexed/mkindexed" --record-length 173 --key-offset 0 --key-length 5 \
  "$WORK/paramet.txt" "$WORK/PARAMET" || fail "mkindexed failed"

start_vantm "$build"
wait_for "Terceros"
[ "$(pane_flag alternate_on)" = "1" ] || fail "the shell is not on the alternate screen"
keys Enter Enter Enter
wait_for "TAREA QUE FALLA"
keys 1
wait_for "EXIT=" 10
code=$(screen_text | sed -n 's/^EXIT=\([0-9]*\).*/\1/p' | head -1)
[ "$code" = "139" ] || fail "expected the crash's exit status 139, got $code"
[ "$(pane_flag alternate_on)" = "0" ] || fail "still on the alternate screen"
[ "$(pane_flag mouse_any_flag)" = "0" ] || fail "mouse reporting left on"
[ "$(pane_flag cursor_flag)" = "1" ] || fail "cursor left hidden"
echo "PASS: a crashing module leaves the terminal as it was"
