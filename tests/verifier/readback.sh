#!/usr/bin/env bash
# Reads counter-model programs back with the toolset: the golden ones of the
# given folders and those selvic writes for COUNT random programs of each
# reference generator (fixed seeds), with and without polyhedra. Each node,
# preceded by the file's declarations, must load in selvic and reach a
# verdict; the oracle node's property holds; trandel reads every node and
# translates it unless it holds an operator that ta has no form for.
#
#   readback.sh SELVIC TRANDEL BOOLEAN_REF POLY_REF WORKDIR COUNT FOLDER...
set -u
selvic=$1 trandel=$2 bool_ref=$3 poly_ref=$4 work=$5 count=$6
shift 6
rm -rf "$work" && mkdir -p "$work" || exit 2
files=0 failed=0

fail() { failed=$((failed + 1)); echo "READBACK FAILED $1: $2"; }

check() {  # check COUNTER_MODEL_FILE
  local file=$1 dir node code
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
}

for folder in "$@"; do
  for f in "$folder"/*.files/*; do
    grep -q '^node .*_oracle' "$f" 2> /dev/null && check "$f"
  done
done
for seed in $(seq 1 "$count"); do
  for gen in "$bool_ref" "$poly_ref"; do
    for opts in "" "-poly"; do
      f="$work/random.ec"
      "$gen" -gen "$seed" > "$f"
      rm -f "$work/out.ec"
      # shellcheck disable=SC2086
      (cd "$work" && "$selvic" $opts -pavlunediag 1 out.ec random.ec > /dev/null 2>&1)
      if [ -f "$work/out.ec" ]; then
        cp "$f" "$work/random_${seed}_$(basename "$gen").ec"
        check "$work/out.ec"
      fi
    done
  done
done
echo "readback: $files counter-model files read back, $failed failures"
[ "$failed" = 0 ] && [ "$files" -gt 0 ]
