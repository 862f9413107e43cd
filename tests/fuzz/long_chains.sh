#!/usr/bin/env bash
# long_chains.sh SELVIC TRANDEL [STACK_KB]: programs as long as a reader
# accepts run to their end under a stack of STACK_KB (default 1024): a shift register of memories, a chain of
# combinational locals, an 'or' chain as deep as the reader allows, nested
# 'current' inside nested parentheses, the counter-model selvic writes for
# nested 'current', and nested '#' whose ta text grows linearly with the
# nesting.
set -u
selvic=$1 trandel=$2 stack_kb=${3:-1024}
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
fail=0

# run EXPECTED-CODES PROGRAM ARGS...: the exit code must be one of them
run() {
  local want=$1
  shift
  (ulimit -s "$stack_kb"; exec "$@") > out.txt 2> err.txt
  local code=$?
  case " $want " in
    *" $code "*) ;;
    *) echo "$* ended with $code (expected $want):"; tail -3 err.txt; fail=1 ;;
  esac
}

# x_i = false -> pre x_(i-1)
n=10000
{
  echo "node shift (a : bool) returns (ok : bool);"
  printf 'var x1'
  for ((i = 2; i < n; i++)); do printf ', x%d' $i; done
  echo " : bool;"
  echo "let"
  echo "x1 = false -> pre a;"
  for ((i = 2; i < n; i++)); do echo "x$i = false -> pre x$((i - 1));"; done
  echo "ok = not (x$((n - 1)) and a) or true;"
  echo "tel"
} > shift.ec
run 0 "$trandel" shift.ec
run 0 "$selvic" -nomin shift.ec
run 0 "$selvic" shift.ec
run 0 "$selvic" -forward shift.ec

# c_i = c_(i-1) xor b, a combinational chain through locals
n=20000
{
  echo "node comb (a, b : bool) returns (ok : bool);"
  printf 'var c1'
  for ((i = 2; i < n; i++)); do printf ', c%d' $i; done
  echo " : bool;"
  echo "let"
  echo "c1 = a xor b;"
  for ((i = 2; i < n; i++)); do echo "c$i = c$((i - 1)) xor b;"; done
  echo "ok = c$((n - 1)) or not c$((n - 1));"
  echo "tel"
} > comb.ec
run 0 "$trandel" comb.ec
run 0 "$selvic" -nomin comb.ec
run 0 "$selvic" -nomin -split comb.ec

# a or a or ... 9,999 times: accepted, or refused as too deep, never a crash
{
  echo "node orc (a : bool) returns (ok : bool);"
  printf 'let ok = a'
  for ((i = 1; i < 9999; i++)); do printf ' or a'; done
  echo " or not a; tel"
} > orc.ec
run "0 1" "$trandel" orc.ec
run "0 1" "$selvic" orc.ec

# 1,000 nested 'current' under 50,000 nested parentheses: within the nesting
# limit under this stack, and parentheses only fill the parser's stack
{
  echo "node cur (a, c : bool) returns (ok : bool);"
  printf 'let ok = '
  for ((i = 0; i < 50000; i++)); do printf '('; done
  for ((i = 0; i < 1000; i++)); do printf 'current '; done
  printf '(a when c) or a'
  for ((i = 0; i < 50000; i++)); do printf ')'; done
  echo "; tel"
} > cur.ec
run 0 "$trandel" cur.ec
run "0 255" "$selvic" cur.ec
run "0 255" "$selvic" -forward cur.ec

# the counter-model of 60 nested 'current': each node of the file loads
e="a when c"
for ((i = 0; i < 60; i++)); do e="current ($e)"; done
echo "node cm (a, c : bool) returns (ok : bool); let ok = $e; tel" > cm.ec
run 255 "$selvic" -pavlunediag 1 cm_model.ec cm.ec
awk '/^node / { n++; out = "cm_node_" n ".ec"; printf "%s", decl > out }
  n == 0 { decl = decl $0 "\n"; next }
  { print > out }' cm_model.ec
[ -f cm_node_1.ec ] || { echo "no counter-model written"; fail=1; }
for f in cm_node_*.ec; do run "0 255" "$selvic" "$f"; done

# '#' nested 40 deep: each level adds a few lines to the ta file
e="a"
for ((i = 0; i < 40; i++)); do e="#($e, b, c)"; done
echo "node nd (a, b, c : bool) returns (ok : bool); let ok = $e; tel" > nd.ec
run 0 "$trandel" nd.ec
size=$(wc -c < nd.ta)
[ "$size" -lt 20000 ] || { echo "nd.ta has $size bytes"; fail=1; }
run "0 255" "$selvic" nd.ec

exit $fail
