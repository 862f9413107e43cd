#!/usr/bin/env bash
# nesting.sh TARVO [STACK_KB]: deep nesting under a stack of STACK_KB (default
# 1024) ends with tarvo's message and exit code 2, never a signal, for every
# construct that nests; one level less than the limit it reports runs to the
# end; a million nested "if" are refused at the line where the limit is
# passed; a flat sum of 200,000 terms is read and verified.
set -u
tarvo=$1 stack_kb=${2:-1024}
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
fail=0

# repeat TEXT N: TEXT written N times in one write (a loop of printf calls
# makes one system call per piece, minutes for the larger files)
repeat() {
  local s
  printf -v s "%${2}s" ""
  printf "%s" "${s// /$1}"
}

# program KIND N: a ta file whose transition (or initial condition) nests N levels
program() {
  local kind=$1 n=$2 i
  echo "state x : int; b : bool; input c : bool;"
  echo "transition"
  case $kind in
    not) printf "b' = "; repeat "not " $n; echo "b;" ;;
    minus) printf "x' = "; repeat "- " $n; echo "x;" ;;
    implies) printf "b' = "; repeat "c => " $n; echo "b;" ;;
    diese) printf "b' = "; repeat "#(c, " $n; printf "b"; repeat ")" $n; echo ";" ;;
    if_bool) printf "b' = "; repeat "if c then b else " $n; echo "b;" ;;
    if_num) printf "x' = "; repeat "if c then x else " $n; echo "x;" ;;
    if_cond) printf "b' = "; repeat "if " $n; printf "c"; repeat " then b else c" $n; echo ";" ;;
    parens) printf "x' = "; repeat "1 + (" $n; printf "x"; repeat ")" $n; echo ";" ;;
    initial) echo "b' = b;"; printf "initial "; repeat "not " $n; echo "b;" ;;
  esac
  [ "$kind" = initial ] || echo "initial b;"
  echo "invariant x >= 0 or x <= 0;"
}

# run FILE: tarvo's exit code under the small stack
run() {
  (ulimit -s "$stack_kb"; exec "$tarvo" "$1") > out.txt 2> err.txt
}

deep='^Uncaught exception: Failure\("Parser.program: expression nested deeper than ([0-9]+) levels at line ([0-9]+)"\)$'
limit=
for kind in not minus implies diese if_bool if_num if_cond parens initial; do
  program $kind 5000 > deep.ta
  run deep.ta
  code=$?
  if [ "$code" != 2 ] || ! [[ "$(cat err.txt)" =~ $deep ]]; then
    echo "$kind, 5000 levels: exit code $code, $(tail -c 200 err.txt)"
    fail=1
    continue
  fi
  limit=${BASH_REMATCH[1]}
  program $kind $((limit - 2)) > fits.ta
  run fits.ta
  code=$?
  if [ "$code" != 0 ] || [ -s err.txt ]; then
    echo "$kind, $((limit - 2)) levels under a limit of $limit: exit code $code, $(tail -c 200 err.txt)"
    fail=1
  fi
done

# A million "if", one a line: refused where the limit is passed, not at the end.
{
  echo "state x : int; input c : bool;"
  echo "transition"
  echo "x' ="
  yes "if c then x else" | head -n 1000000
  echo "x;"
  echo "initial x = 0;"
  echo "invariant true;"
} > million.ta
run million.ta
code=$?
if [ "$code" != 2 ] || ! [[ "$(cat err.txt)" =~ $deep ]] || [ "${BASH_REMATCH[2]}" -gt $((BASH_REMATCH[1] + 10)) ]; then
  echo "a million if: exit code $code, $(tail -c 200 err.txt)"
  fail=1
fi

# x' = x - x + x - x ... over 200,000 terms: the sum is x, so x stays 0.
{
  echo "state x : int;"
  echo "transition"
  printf "x' = x"
  repeat " - x + x" 99999
  echo ";"
  echo "initial x = 0;"
  echo "invariant x = 0;"
} > flat.ta
run flat.ta
code=$?
if [ "$code" != 0 ] || [ -s err.txt ] || ! grep -q '^\*\*\*\*\*\*\*\*\*\* SUCCES' out.txt; then
  echo "a flat sum of 200,000 terms: exit code $code, $(tail -c 200 err.txt)"
  fail=1
fi
exit $fail
