#!/usr/bin/env bash
# Reads counter-model programs back with the toolset: the golden ones of the
# given folders and those selvic writes for COUNT random programs of each
# reference generator (fixed seeds), with and without polyhedra and with one
# more option set. Each node, preceded by the file's declarations, must load
# in selvic and reach a verdict; the oracle node's property holds; trandel
# reads every node and translates it unless it holds an operator that ta has
# no form for. The Boolean reference composes each counter-model with its
# program (the main node's state variables feed the assertion node, whose
# output is assumed) and checks that every run that follows the scenario can
# go on to its last step and violates the property there.
#
#   readback.sh SELVIC TRANDEL BOOLEAN_REF POLY_REF WORKDIR COUNT FOLDER...
set -u
selvic=$1 trandel=$2 bool_ref=$3 poly_ref=$4 work=$5 count=$6
shift 6
rm -rf "$work" && mkdir -p "$work" || exit 2
files=0 failed=0 followed=0

fail() { failed=$((failed + 1)); echo "READBACK FAILED $1: $2"; }

check() {  # check COUNTER_MODEL_FILE PROGRAM SELVIC_OUTPUT
  local file=$1 program=$2 output=$3 dir node code steps got
  dir="$work/nodes" && rm -rf "$dir" && mkdir -p "$dir"
  files=$((files + 1))
  awk -v dir="$dir" '
    /^node / { n++; out = dir "/node_" n ".ec"; printf "%s", decl > out }
    n == 0 { decl = decl $0 "\n"; next }
    { print > out }' "$file"
  [ -f "$dir/node_3.ec" ] && [ ! -f "$dir/node_4.ec" ] || { fail "$file" "not three nodes"; return; }
  for node in 1 2 3; do
    (cd "$dir" && "$selvic" "node_$node.ec" > /dev/null 2> .err)
    code=$?
    case "$node:$code" in
      3:0 | [12]:0 | [12]:255) ;;
      *) fail "$file" "node $node: selvic exit $code: $(tr '\n' ' ' < "$dir/.err")" ;;
    esac
    if ! (cd "$dir" && "$trandel" "node_$node.ec" > /dev/null 2> .err) &&
      ! grep -q '^unexpected operator ' "$dir/.err"; then
      fail "$file" "node $node: trandel: $(tr '\n' ' ' < "$dir/.err")"
    fi
  done
  steps=$(sed -n 's/^Run Pavlune to generate counter models of length \([0-9]*\)\.$/\1/p' "$output")
  [ -n "$steps" ] || { fail "$file" "no scenario length"; return; }
  got=$("$bool_ref" -follow "$program" "$dir/node_1.ec" "$dir/node_2.ec" "$steps" 2>&1)
  case "$got" in
    FOLLOWED) followed=$((followed + 1)) ;;
    SKIP) ;;
    *) fail "$file" "composed with $program: $got" ;;
  esac
}

for folder in "$@"; do
  for f in "$folder"/*.files/*; do
    case=${f%.files/*}
    grep -q '^node .*_oracle' "$f" 2> /dev/null && check "$f" "$case.ec" "$case.out"
  done
done
# Besides the default and "-poly", one more option set per seed.
more_options=("-noopt" "-split -merge" "-causal" "-nomin -optb")
for seed in $(seq 1 "$count"); do
  for gen in "$bool_ref" "$poly_ref"; do
    for opts in "" "-poly" "${more_options[$((seed % ${#more_options[@]}))]}"; do
      f="$work/random.ec"
      "$gen" -gen "$seed" > "$f"
      rm -f "$work/out.ec"
      # shellcheck disable=SC2086
      (cd "$work" && "$selvic" $opts -pavlunediag 1 out.ec random.ec > "$work/out.txt" 2>&1)
      if [ -f "$work/out.ec" ]; then
        cp "$f" "$work/random_${seed}_$(basename "$gen").ec"
        check "$work/out.ec" "$f" "$work/out.txt"
      fi
    done
  done
done
echo "readback: $files counter-model files read back, $followed followed with their programs, $failed failures"
[ "$failed" = 0 ] && [ "$files" -gt 0 ] && [ "$followed" -gt 0 ]
