#!/usr/bin/env bash
# Every tarvo golden case again with automatic reordering forced at every few
# new nodes: the verdict lines, the errors and the exit code must be those of the
# golden case (the tables and diagrams printed on the way depend on the order),
# the manager's self-check at the end must pass, and the runs must reorder.
#
#   reordered_suite.sh TARVO FIXTURES WORKDIR INTERVAL
set -u
tarvo=$1 fixtures=$2 work=$3 interval=$4
rm -rf "$work" && mkdir -p "$work" || exit 2
verdicts() { grep -a -e '^\*\*\*\*\*\*\*\*\*\* SUCCES' -e '^\*\*\*\*\*\*\*\*\*\* ECHEC' \
                     -e '^Succes par analyse' -e "L'etat initial ne verifie pas" -e '^Equation of' "$1"; }
fail=0 cases=0 reorderings=0
for args_file in "$fixtures"/*.args; do
  case_path=${args_file%.args} name=$(basename "$case_path")
  dir="$work/$name"
  mkdir -p "$dir"
  [ -d "$case_path.pre" ] && cp -r "$case_path.pre/." "$dir/"
  read -r -a args < "$args_file" || true
  (cd "$dir" && ECTOOLS_TEST_AUTOREORDER=$interval "$tarvo" "${args[@]}" > .out 2> .err < /dev/null)
  code=$?
  want=0; [ -f "$case_path.code" ] && want=$(cat "$case_path.code")
  expected_err=/dev/null; [ -f "$case_path.err" ] && expected_err=$case_path.err
  expected_out=/dev/null; [ -f "$case_path.out" ] && expected_out=$case_path.out
  # The usage names the program as it was called.
  sed -E "s|^$tarvo|tarvo|; s|(Usage: )[^ ]*tarvo|\1tarvo|" "$dir/.err" > "$dir/.err.named"
  if [ "$code" != "$want" ] || ! cmp -s "$expected_err" "$dir/.err.named" ||
     ! cmp -s <(verdicts "$expected_out") <(verdicts "$dir/.out"); then
    echo "--- $name: exit $code (expected $want)"
    diff <(verdicts "$expected_out") <(verdicts "$dir/.out") | head -5
    diff "$expected_err" "$dir/.err.named" | head -5
    fail=1
  fi
  # The same run with the statistics, for the number of reorderings.
  n=$(cd "$dir" && ECTOOLS_TEST_AUTOREORDER=$interval "$tarvo" "${args[@]}" -stat 2> /dev/null < /dev/null |
      sed -n 's/^Number of reorderings: //p')
  reorderings=$((reorderings + ${n:-0}))
  cases=$((cases + 1))
done
echo "$cases cases, $reorderings reorderings"
[ "$reorderings" -gt 0 ] || { echo "--- no run reordered"; fail=1; }
exit $fail
