#!/usr/bin/env bash
# selvic with polyhedra against the brute-force reference on COUNT random
# programs over small integers (fixed seeds): where the reference reaches a
# violation, no option set may answer TRUE; every run ends with a verdict.
#
#   poly_crosscheck.sh SELVIC REFERENCE WORKDIR COUNT
set -u
selvic=$1 ref=$2 work=$3 count=$4
rm -rf "$work" && mkdir -p "$work" || exit 2
option_sets=("-poly" "-poly -global" "-poly -merge -split" "-poly -noopt" "-poly -global -split"
             "-poly -forward" "-poly -backward -causal" "-poly -forward -diag -split" "-poly -forward -causal")
false_programs=0 proved=0 failed=0
for seed in $(seq 1 "$count"); do
  f="$work/random_$seed.ec"
  "$ref" -gen "$seed" > "$f"
  expected=$("$ref" "$f" 2>/dev/null) || expected=SKIP
  [ "$expected" = SKIP ] && continue
  [ "$expected" = FALSE ] && false_programs=$((false_programs + 1))
  opts=${option_sets[$((seed % ${#option_sets[@]}))]}
  # shellcheck disable=SC2086
  "$selvic" $opts "$f" > /dev/null 2> "$work/.err"
  code=$?
  case "$code" in
    0) if [ "$expected" = FALSE ]; then
         failed=$((failed + 1)); echo "WRONG $f [$opts]: TRUE, but the reference reaches a violation"
       else proved=$((proved + 1)); fi ;;
    255) ;;
    *) failed=$((failed + 1)); echo "ERROR $f [$opts]: exit $code: $(tr '\n' ' ' < "$work/.err")" ;;
  esac
done
echo "poly check: $false_programs false programs, $proved true programs proved, $failed failures"
[ "$failed" = 0 ]
