#!/usr/bin/env bash
# out_of_memory.sh SELVIC TRANDEL: a long program under limits of the address
# space too small for it. Each run ends with its verdict, or with the error
# "<program name> Error :" "out of memory" and exit code 1, never by a
# signal; the smallest limit always runs out, and trandel then leaves no ta
# file. (Not for sanitizer builds: they reserve more address space than any
# of these limits.)
set -u
selvic=$1 trandel=$2
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
fail=0

# c_i = c_(i-1) xor b: 100,000 combinational locals
awk 'BEGIN {
  n = 100000
  print "node big (a, b : bool) returns (ok : bool);"
  printf "var c1"
  for (i = 2; i < n; i++) printf ", c%d", i
  print " : bool;"
  print "let"
  print "c1 = a xor b;"
  for (i = 2; i < n; i++) printf "c%d = c%d xor b;\n", i, i - 1
  printf "ok = c%d or not c%d;\ntel\n", n - 1, n - 1
}' > big.ec

for limit_kb in 40000 90000 140000; do
  for run in "$trandel big.ec" "$selvic big.ec" "$selvic -forward big.ec" "$selvic -nomin big.ec"; do
    rm -f big.ta
    (ulimit -v "$limit_kb"; exec $run) > out.txt 2> err.txt < /dev/null
    code=$?
    last=$(tail -2 err.txt | tr '\n' '|')
    case "$code:$last" in
      1:*" Error :|out of memory|")
        [ ! -e big.ta ] || { echo "$run under $limit_kb KB: big.ta left after running out of memory"; fail=1; } ;;
      0:* | 255:*)
        [ "$limit_kb" -ne 40000 ] || { echo "$run ran to its end under $limit_kb KB"; fail=1; } ;;
      *) echo "$run under $limit_kb KB ended with $code: $last"; fail=1 ;;
    esac
  done
done
exit $fail
