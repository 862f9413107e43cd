#!/usr/bin/env bash
# The second verification path: trandel writes each ec program as a ta file and
# tarvo verifies it. tarvo must never prove a property that selvic finds false
# (where selvic's answer is exact: the Boolean reference agrees), nor find an
# initial state outside a property that selvic proves; a run that ends in an
# unexpected failure is an error too. Prints how many of the properties selvic
# proves tarvo proves as well.
#
#   chain.sh SELVIC TRANDEL TARVO REFERENCE WORKDIR COUNT FOLDER...
#
# Every .ec file of the folders is checked, then COUNT random programs of the
# reference generator (fixed seeds). Programs that selvic or trandel refuse are
# skipped. A tarvo run longer than 120 s is counted as giving up.
set -u
selvic=$1 trandel=$2 tarvo=$3 ref=$4 work=$5 count=$6
shift 6
rm -rf "$work" && mkdir -p "$work" || exit 2
n=0 skipped=0 true_ones=0 proved=0 false_ones=0 beyond=0 gave_up=0 errors=0 unsound=0

# PROVED, ECHEC, INITIAL, TIMEOUT, or ERROR(code)
tarvo_verdict() {  # tarvo_verdict DIR FILE.ta
  local code
  (cd "$1" && timeout 120 "$tarvo" "$2" > .tarvo.out 2> .tarvo.err)
  code=$?
  if [ "$code" = 124 ]; then echo TIMEOUT; return; fi
  if [ "$code" != 0 ]; then echo "ERROR($code)"; return; fi
  if grep -q -e '^\*\*\*\*\*\*\*\*\*\* SUCCES' -e '^Succes par analyse booleenne' "$1/.tarvo.out"; then
    echo PROVED
  elif grep -q '^\*\*\*\*\*\*\*\*\*\* ECHEC' "$1/.tarvo.out"; then
    echo ECHEC
  elif grep -q "L'etat initial ne verifie pas good" "$1/.tarvo.out"; then
    echo INITIAL
  else
    echo "ERROR(no verdict)"
  fi
}

check() {  # check FILE.ec
  local file=$1 dir expected got ta
  n=$((n + 1))
  dir=$work/$n
  mkdir -p "$dir" && cp "$file" "$dir/"
  "$selvic" "$dir/$(basename "$file")" > /dev/null 2>&1
  case $? in
    0) expected=TRUE ;;
    255)
      # Without -poly selvic reads numeric comparisons as free Booleans: its
      # FALSE is exact only where the Boolean reference can simulate the program.
      case "$("$ref" "$dir/$(basename "$file")" 2> /dev/null)" in
        FALSE*) expected=FALSE ;;
        *) expected=ABSTRACT_FALSE ;;
      esac
      ;;
    *) skipped=$((skipped + 1)); return ;;
  esac
  if ! (cd "$dir" && "$trandel" "$(basename "$file")" > /dev/null 2>&1); then
    skipped=$((skipped + 1))
    return
  fi
  ta=$(cd "$dir" && ls -- *.ta 2> /dev/null)
  if [ "$(echo "$ta" | wc -w)" != 1 ]; then
    skipped=$((skipped + 1))
    return
  fi
  got=$(tarvo_verdict "$dir" "$ta")
  case "$expected:$got" in
    TRUE:PROVED) true_ones=$((true_ones + 1)); proved=$((proved + 1)) ;;
    TRUE:ECHEC) true_ones=$((true_ones + 1)) ;;
    FALSE:ECHEC | FALSE:INITIAL) false_ones=$((false_ones + 1)) ;;
    ABSTRACT_FALSE:PROVED) beyond=$((beyond + 1)); echo "PROVED BEYOND SELVIC $file (numeric)" ;;
    ABSTRACT_FALSE:ECHEC | ABSTRACT_FALSE:INITIAL) ;;
    *:TIMEOUT) gave_up=$((gave_up + 1)); echo "GAVE UP $file: tarvo ran over 120 s" ;;
    FALSE:PROVED)
      false_ones=$((false_ones + 1)) unsound=$((unsound + 1))
      echo "UNSOUND $file: selvic $expected, tarvo $got"
      ;;
    TRUE:INITIAL)
      true_ones=$((true_ones + 1)) unsound=$((unsound + 1))
      echo "UNSOUND $file: selvic $expected, tarvo $got"
      ;;
    *)
      errors=$((errors + 1))
      echo "ERROR $file: selvic $expected, tarvo $got: $(head -c 300 "$dir/.tarvo.err")"
      ;;
  esac
}

for folder in "$@"; do
  for f in "$folder"/*.ec; do check "$f"; done
done
mkdir -p "$work/random"
for seed in $(seq 1 "$count"); do
  "$ref" -gen "$seed" > "$work/random/random_$seed.ec"
  check "$work/random/random_$seed.ec"
done
echo "chain check: $n programs, $skipped skipped; selvic proves $true_ones, tarvo proves $proved of them;" \
  "selvic refutes $false_ones exactly; tarvo proves $beyond that selvic refutes only by abstraction;" \
  "$gave_up over 120 s, $errors errors, $unsound unsound verdicts"
[ "$unsound" = 0 ] && [ "$errors" = 0 ]
