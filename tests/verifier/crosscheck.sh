#!/usr/bin/env bash
# Compares selvic's verdicts with the brute-force reference on every Boolean
# program of the given folders and on COUNT random programs (fixed seeds), each
# run with one of selvic's option sets in turn. The reference answers for the
# enumerative method; the other methods must agree with it where their
# treatment of assertions that some state cannot satisfy allows.
#
#   crosscheck.sh SELVIC REFERENCE WORKDIR COUNT FOLDER...
set -u
selvic=$1 ref=$2 work=$3 count=$4
shift 4
rm -rf "$work" && mkdir -p "$work" || exit 2
option_sets=("" "-forward" "-split" "-backward" "-merge" "-causal" "-noopt" "-forward -merge -split" "-nomin"
  "-backward -split -noopt" "-optb" "-causal -forward" "-merge -split -noopt" "-causal -backward -merge" "-bddpage 1")
checked=0 skipped=0 failed=0 n=0

verdict_of() {  # runs selvic, prints TRUE, FALSE, NON_CAUSAL or what went wrong
  local out code
  out=$("$selvic" "$@" 2>"$work/.err")
  code=$?
  case "$code" in
    0) grep -q "TRUE PROPERTY" "$work/.err" && echo TRUE || echo "BAD(0)" ;;
    255) grep -q "FALSE PROPERTY" "$work/.err" && echo FALSE || echo "BAD(255)" ;;
    1) case "$out" in
         *$'\nNON CAUSAL ASSERTIONS') echo NON_CAUSAL ;;
         *$'\nINCONSISTANT ASSERTIONS') echo INCONSISTANT ;;
         *) echo "ERROR: $(tr '\n' ' ' < "$work/.err")" ;;
       esac ;;
    *) echo "EXIT $code" ;;
  esac
}

# The answers a method may give on FILE where the enumerative answer is
# EXPECTED. Where a reachable state has no legal input, the forward method
# removes the transitions into it and "-causal" the inputs that lead there:
# their answer is then open. The backward method refuses an assertion that
# any state, reachable or not, cannot satisfy.
allowed() {  # allowed OPTIONS EXPECTED FILE
  local opts=" $1 " expected=$2
  case "$opts" in
    *" -causal "* | *" -forward "*)
      if [ "$("$ref" -sinks "$3" 2>/dev/null)" = CAUSAL ]; then echo "$expected"; else echo "TRUE|FALSE|INCONSISTANT"; fi ;;
    *" -backward "*) echo "$expected|NON_CAUSAL" ;;
    *) echo "$expected" ;;
  esac
}

check() {  # check FILE
  local file=$1 expected got opts
  # Programs the reference cannot load or simulate (syntax errors, numbers) are skipped.
  if ! expected=$("$ref" "$file" 2>/dev/null) || [ "$expected" = SKIP ]; then
    skipped=$((skipped + 1))
    return
  fi
  opts=${option_sets[$((n % ${#option_sets[@]}))]}
  n=$((n + 1))
  # shellcheck disable=SC2086
  got=$(verdict_of $opts "$file")
  # Enumeration refuses a state space over its limit: no verdict to compare.
  if [ "${got#ERROR: }" != "$got" ] && [[ "$got" == *"Sorry, too much states"* ]]; then
    skipped=$((skipped + 1))
    return
  fi
  expected=$(allowed "$opts" "$expected" "$file")
  checked=$((checked + 1))
  case "|$expected|" in
    *"|$got|"*) ;;
    *) failed=$((failed + 1)); echo "MISMATCH $file [$opts]: selvic $got, reference $expected" ;;
  esac
}

for dir in "$@"; do
  for f in "$dir"/*.ec; do cp "$f" "$work/" && check "$work/$(basename "$f")"; done
done
for seed in $(seq 1 "$count"); do
  "$ref" -gen "$seed" > "$work/random_$seed.ec"
  check "$work/random_$seed.ec"
done
echo "reference check: $checked programs compared, $skipped skipped, $failed mismatches"
[ "$failed" = 0 ]
