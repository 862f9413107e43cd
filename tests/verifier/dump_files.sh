#!/usr/bin/env bash
# The forward method's dump files: one well-formed file "bdd-PID-STEP.bdd" per
# frontier of more than 1000 nodes, holding that frontier; an existing file or
# link of such a name is left as it was, with a warning, and the run goes on.
#
#   dump_files.sh SELVIC DUMP_CHECK WORKDIR PROGRAM.ec
set -u
selvic=$1 check=$2 work=$3 program=$4
rm -rf "$work" && mkdir -p "$work" && cp "$program" "$work/frontier.ec" && cd "$work" || exit 2
fail=0

# A clean run: the process id comes from the shell that becomes selvic.
bash -c 'echo $$ > pid; exec "$0" -forward frontier.ec > out 2> err' "$selvic"
code=$?
pid=$(cat pid)
[ "$code" = 255 ] || { echo "exit code $code, expected 255"; fail=1; }
step=0 big=0
while read -r line; do
  size=${line#size=}
  step=$((step + 1))
  file=bdd-$pid-$step.bdd
  if [ "$size" -gt 1000 ]; then
    big=$((big + 1))
    got=$("$check" "$file" 2>/dev/null)
    [ "$got" = "x $size" ] || { echo "$file: '$got', expected 'x $size'"; fail=1; }
  elif [ -e "$file" ]; then
    echo "$file written for a frontier of $size nodes"; fail=1
  fi
done < <(grep '^size=' out)
[ "$big" -ge 2 ] || { echo "only $big frontiers of more than 1000 nodes"; fail=1; }
[ "$(ls bdd-*.bdd | wc -l)" = "$big" ] || { echo "unexpected dump files:"; ls bdd-*.bdd; fail=1; }
rm -f bdd-*.bdd

# A second run finds a file and a link where two of its dump files would go.
first=$(grep -n '^size=' out | awk -F'size=' '$2 > 1000 {print NR; exit}')
bash -c 'echo $$ > pid; echo keep > "bdd-$$-$1.bdd"; ln -s target "bdd-$$-$(($1 + 1)).bdd";
         exec "$0" -forward frontier.ec > out2 2> err2' "$selvic" "$first"
code=$?
pid=$(cat pid)
[ "$code" = 255 ] || { echo "second run: exit code $code, expected 255"; fail=1; }
cmp -s out out2 || { echo "second run: different standard output"; fail=1; }
[ "$(cat "bdd-$pid-$first.bdd")" = keep ] || { echo "existing file overwritten"; fail=1; }
[ -L "bdd-$pid-$((first + 1)).bdd" ] && [ ! -e target ] || { echo "link followed or replaced"; fail=1; }
for s in "$first" $((first + 1)); do
  grep -qx "BddDump: can't open \"bdd-$pid-$s.bdd\"" err2 || { echo "no warning for step $s"; fail=1; }
done
grep -q "FALSE PROPERTY" err2 || { echo "second run: no verdict"; fail=1; }
[ "$(ls bdd-*.bdd | wc -l)" = "$big" ] || { echo "second run: the other dump files are missing"; fail=1; }
exit $fail
