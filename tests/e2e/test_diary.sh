#!/usr/bin/env bash
# The diary at start-up in a real terminal: it takes VANTM_TODAY and VANTM_NOW as the shell
# does, and finds its file on the data path's drive whatever the case of the host's name.
build=$1
source "$(dirname "$0")/lib.sh"

prepare_install "$build"
mkdir -p "$WORK/datos"
printf '20270115 0800 Reunion de las ocho\n20270115 1700 Llamar a Luis\n20261231 0900 Otro dia\n' \
  >"$WORK/datos/ag000000.dat"

# put POS TEXT: writes TEXT at position POS (from 1) of the record file.
put() { printf '%s' "$2" | dd of="$record" bs=1 seek=$(($1 - 1)) conv=notrunc status=none; }
record="$WORK/record.sur"
head -c 5352 /dev/zero | tr '\0' ' ' >"$record"
put 45 "01"; put 47 "01"; put 49 "00"      # nothing to resume
put 60 "0"; put 61 "0000"; put 112 "0000"
put 117 "VANTM   "                         # a fresh start: the diary runs
put 183 "000"; put 187 "C"
printf '\0\0\0\0' | dd of="$record" bs=1 seek=174 conv=notrunc status=none
put 209 'D:\'                              # the data path
put 702 "PARAMET"; put 762 "MAEHEL"; put 1362 "AG000000.DAT"

export VANTM_TODAY=20270115 VANTM_NOW=0900 VANTM_DRIVE_D="$WORK/datos"
start_vantm "$build" "'$record'"
wait_for "Anotaciones del 15/01/2027"
screen_text | grep -qF "08:00  Reunion de las ocho" || fail "the day's first entry is not shown"
screen_text | grep -qF "17:00  Llamar a Luis" || fail "the day's second entry is not shown"
screen_text | grep -qF "Otro dia" && fail "an entry of another day is shown"
keys x
wait_gone "Anotaciones del"
wait_for "Terceros"
keys d
wait_for "Confirma"
keys Enter Enter
wait_for "EXIT="
echo "PASS: the start-up diary"
