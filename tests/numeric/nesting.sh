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

# program KIND N: a ta file whose transition (or initial condition) nests N levels
program() {
  local kind=$1 n=$2 i
  echo "state x : int; b : bool; input c : bool;"
  echo "transition"
  case $kind in
    not) printf "b' = "; for ((i = 0; i < n; i++)); do printf "not "; done; echo "b;" ;;
    minus) printf "x' = "; for ((i = 0; i < n; i++)); do printf -- "- "; done; echo "x;" ;;
    implies) printf "b' = "; for ((i = 0; i < n; i++)); do printf "c => "; done; echo "b;" ;;
    diese) printf "b' = "; for ((i = 0; i < n; i++)); do printf "#(c, "; done
           printf "b"; for ((i = 0; i < n; i++)); do printf ")"; done; echo ";" ;;
    if_bool) printf "b' = "; for ((i = 0; i < n; i++)); do printf "if c then b else "; done; echo "b;" ;;
    if_num) printf "x' = "; for ((i = 0; i < n; i++)); do printf "if c then x else "; done; echo "x;" ;;
    if_cond) printf "b' = "; for ((i = 0; i < n; i++)); do printf "if "; done
             printf "c"; for ((i = 0; i < n; i++)); do printf " then b else c"; done; echo ";" ;;
    parens) printf "x' = "; for ((i = 0; i < n; i++)); do printf "1 + ("; done
            printf "x"; for ((i = 0; i < n; i++)); do printf ")"; done; echo ";" ;;
    initial) echo "b' = b;"; printf "initial "; for ((i = 0; i < n; i++)); do printf "not "; done; echo "b;" ;;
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
  for ((i = 0; i < 1000000; i++)); do echo "if c then x else"; done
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
  for ((i = 1; i < 100000; i++)); do printf " - x + x"; done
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
