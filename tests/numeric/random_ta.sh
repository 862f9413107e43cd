#!/usr/bin/env bash
# Random ta programs over Booleans and integers, with exact and inexact
# integer "/", and the ta programs of the fixture folders: tarvo must never
# prove a program in which the brute-force reference reaches a violation under
# either reading of "/" (exact or truncated); a random program whose run ends
# with a non-zero exit code is an error too, unless it refuses an equation
# (exit code 1). Then COUNT / 2 random programs with reals, clocks and a
# continuous section, under "-strict", which the reference cannot judge: tarvo
# must end with a verdict, or stop with its message when the polyhedra outgrow
# their tables, never by a signal or an uncaught exception. Prints how many
# programs tarvo proves, refuses, leaves undecided and stops on. A random
# program whose initial states tarvo finds outside good is an error when each
# of its integer state variables starts at one value, it reads no integer
# input, and the reference finds every initial state good: there tarvo's check
# of the initial states is exact.
#
#   random_ta.sh TARVO REFERENCE WORKDIR COUNT [FIXTURES]
#
# Odd seeds of the Boolean and integer programs run with "-strict". A fixture
# runs with the arguments of its golden case.
set -u
tarvo=$1 ref=$2 work=$3 count=$4 fixtures=${5:-}
rm -rf "$work" && mkdir -p "$work" || exit 2
n=0 proved=0 refused=0 undecided=0 stopped=0 skipped=0 errors=0 unsound=0

# check KIND DIR ARGS...: DIR holds one .ta file; ARGS are tarvo's arguments;
# a fixture (KIND fixture) may end with an error, as its golden case says; a
# program with reals (KIND real) may stop with a message and an exit code
# below those of a signal or of timeout
check() {
  local kind=$1 dir=$2 ta verdict code
  shift 2
  ta=$(cd "$dir" && ls -- *.ta)
  n=$((n + 1))
  (cd "$dir" && timeout 120 "$tarvo" "$@" > .tarvo.out 2> .tarvo.err)
  code=$?
  if [ "$code" = 1 ] && grep -q '^ *Equation of' "$dir/.tarvo.out"; then
    refused=$((refused + 1))
    return
  fi
  if [ "$code" != 0 ]; then
    [ "$kind" = fixture ] && return
    if [ "$kind" = real ] && [ "$code" -lt 124 ] && [ -s "$dir/.tarvo.err" ] &&
      ! grep -q 'Uncaught exception' "$dir/.tarvo.err"; then
      stopped=$((stopped + 1))
      return
    fi
    errors=$((errors + 1))
    echo "ERROR $dir: exit code $code: $(head -c 300 "$dir/.tarvo.err")"
  elif grep -q -e '^\*\*\*\*\*\*\*\*\*\* SUCCES' -e '^Succes par analyse booleenne' "$dir/.tarvo.out"; then
    proved=$((proved + 1))
    # The reference enumerates states: only a proof needs it, and one whose
    # state space is too large to enumerate in time is skipped.
    verdict=$(timeout 20 "$ref" "$dir/$ta")
    case $? in
      0) ;;
      124) verdict=SKIP ;;
      *) errors=$((errors + 1)); echo "ERROR $dir: the reference fails"; return ;;
    esac
    if [ "$verdict" = SKIP ]; then
      skipped=$((skipped + 1))
    elif grep -q FALSE <<< "$verdict"; then
      unsound=$((unsound + 1))
      echo "UNSOUND $dir: tarvo proves it, the reference finds:" $verdict
    fi
  elif [ "$kind" = random ] && grep -q "L'etat initial ne verifie pas good !" "$dir/.tarvo.out" &&
    [ "$(timeout 20 "$ref" -initial "$dir/$ta")" = "initial NONE" ]; then
    errors=$((errors + 1))
    echo "ERROR $dir: tarvo finds an initial state outside good, the reference finds none"
  else
    undecided=$((undecided + 1))
  fi
}

if [ -n "$fixtures" ]; then
  for args in "$fixtures"/*.args; do
    case=${args%.args}
    [ -d "$case.pre" ] || continue
    ls "$case.pre"/*.ta > /dev/null 2>&1 || continue
    dir=$work/$(basename "$case")
    cp -r "$case.pre" "$dir"
    read -r -a words < "$args"
    check fixture "$dir" "${words[@]}"
  done
fi
for seed in $(seq 1 "$count"); do
  dir=$work/random_$seed
  mkdir -p "$dir"
  "$ref" -gen "$seed" > "$dir/random.ta"
  if [ $((seed % 2)) = 1 ]; then check random "$dir" -strict random.ta; else check random "$dir" random.ta; fi
done
for seed in $(seq 1 $((count / 2))); do
  dir=$work/real_$seed
  mkdir -p "$dir"
  "$ref" -gen-real "$seed" > "$dir/real.ta"
  check real "$dir" -strict real.ta
done
echo "random ta check: $n programs; tarvo proves $proved ($skipped beyond the reference), refuses $refused," \
  "leaves $undecided undecided, stops on $stopped; $errors errors, $unsound unsound verdicts"
[ "$unsound" = 0 ] && [ "$errors" = 0 ]
