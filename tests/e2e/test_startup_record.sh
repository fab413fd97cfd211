#!/usr/bin/env bash
# The start-up record given as a file: a missing file or one of another length is refused
# with a message and exit code 2; a record that names a last choice resumes it.
build=$1
source "$(dirname "$0")/lib.sh"

out=$("$build/vantm" /nonexistent/record 2>&1 </dev/null); code=$?
[ "$code" = "2" ] || { echo "FAIL: missing record file gave exit $code"; exit 1; }
echo "$out" | grep -q "no se puede leer" || { echo "FAIL: no message for a missing record: $out"; exit 1; }

short=$(mktemp)
head -c 100 /dev/zero >"$short"
out=$("$build/vantm" "$short" 2>&1 </dev/null); code=$?
rm -f "$short"
[ "$code" = "2" ] || { echo "FAIL: short record file gave exit $code"; exit 1; }
echo "$out" | grep -q "5352" || { echo "FAIL: no message for a short record: $out"; exit 1; }

# put POS TEXT: writes TEXT at position POS (from 1) of the record file.
put() { printf '%s' "$2" | dd of="$record" bs=1 seek=$(($1 - 1)) conv=notrunc status=none; }
prepare_install "$build"
record="$WORK/record.sur"
head -c 5352 /dev/zero | tr '\0' ' ' >"$record"
put 45 "01"; put 47 "01"; put 49 "02"      # last item, sub-item, task
put 60 "0"; put 61 "0000"; put 112 "0000"
put 117 "DEMOAPP1"                         # returning from a module: no diary at start
put 183 "000"; put 187 "C"
printf '\0\0\0\0' | dd of="$record" bs=1 seek=174 conv=notrunc status=none
put 702 "PARAMET"; put 762 "MAEHEL"; put 1362 "AG000000.DAT"
start_vantm "$build" "'$record'"
wait_for "MODIFICACION DE CLIENTES"
screen_text | sed -n 7p | grep -q "Alta de clientes" || fail "row 1 should be back to normal"
keys Escape
wait_for "Confirma"
keys Enter Enter
wait_for "EXIT="
echo "PASS: start-up record files"
