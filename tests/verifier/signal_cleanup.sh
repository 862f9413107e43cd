#!/usr/bin/env bash
# selvic stopped by the file size limit while it writes a dump or a
# counter-model program leaves neither the file nor its temporary, and a
# counter-model file that existed before is left as it was. With the signal
# ignored, the writes fail with a message instead, and nothing is left either.
#
#   signal_cleanup.sh SELVIC FRONTIER.ec
set -u
selvic=$1 program=$2
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" && cp "$program" frontier.ec || exit 2
printf 'node broken (a: bool) returns (ok: bool);\nlet\n  ok = not a;\ntel\n' > broken.ec
fail=0

# run NAME EXPECTED_CODE SETUP ARGS...: the output goes through a pipe, which
# the limit does not apply to.
run() {
  local name=$1 expected=$2 setup=$3 code left
  shift 3
  output=$(eval "$setup"; ulimit -f 0; exec "$selvic" "$@" 2>&1)
  code=$?
  case "$expected" in
    signal) [ "$code" -gt 128 ] || { echo "$name: exit $code, not ended by a signal"; fail=1; } ;;
    *) [ "$code" = "$expected" ] || { echo "$name: exit $code, expected $expected: $output"; fail=1; } ;;
  esac
  left=$(ls -A | grep -v -x -e frontier.ec -e broken.ec -e cm.ec)
  [ -z "$left" ] || { echo "$name: left behind: $left"; fail=1; }
  rm -f -- $left
}

run dump signal "" -forward frontier.ec
run counter_model signal "" -pavlunediag 1 cm.ec broken.ec
[ ! -e cm.ec ] || { echo "counter_model: cm.ec written"; fail=1; }

echo keep > cm.ec
run counter_model_over_file signal "" -pavlunediag 1 cm.ec broken.ec
[ "$(cat cm.ec)" = keep ] || { echo "counter_model_over_file: cm.ec changed"; fail=1; }
rm -f cm.ec

run dump_ignored 255 "trap '' XFSZ" -forward frontier.ec
case "$output" in
  *"BddDump: can't write \"bdd-"*) ;;
  *) echo "dump_ignored: no warning: $output"; fail=1 ;;
esac
run counter_model_ignored 1 "trap '' XFSZ" -pavlunediag 1 cm.ec broken.ec
[ ! -e cm.ec ] || { echo "counter_model_ignored: cm.ec written"; fail=1; }
exit $fail
