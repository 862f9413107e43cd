#!/usr/bin/env bash
# Replays selvic's diagnoses with the brute-force reference: for every Boolean
# program of the given folders and COUNT random programs (fixed seeds) that
# selvic finds false, the path its diagnosis prints must really violate the
# property under the assertions.
#
#   replay.sh SELVIC REFERENCE WORKDIR COUNT FOLDER...
set -u
selvic=$1 ref=$2 work=$3 count=$4
shift 4
rm -rf "$work" && mkdir -p "$work" || exit 2
option_sets=("-diag" "-forward -diag" "-diag -split" "-forward -diag -split" "-diag -merge" "-forward -diag -noopt")
replayed=0 failed=0 n=0

check() {  # check FILE
  local file=$1 opts got
  opts=${option_sets[$((n % ${#option_sets[@]}))]}
  n=$((n + 1))
  # shellcheck disable=SC2086
  "$selvic" $opts "$file" > "$work/.diag" 2> /dev/null
  [ $? = 255 ] || return
  got=$("$ref" -replay "$file" "$work/.diag" 2> /dev/null)
  case "$got" in
    "REPLAY OK") replayed=$((replayed + 1)) ;;
    SKIP) ;;
    *) failed=$((failed + 1)); echo "REPLAY FAILED $file [$opts]: $got"; cat "$work/.diag" ;;
  esac
}

for dir in "$@"; do
  for f in "$dir"/*.ec; do cp "$f" "$work/" && check "$work/$(basename "$f")"; done
done
for seed in $(seq 1 "$count"); do
  "$ref" -gen "$seed" > "$work/random_$seed.ec"
  check "$work/random_$seed.ec"
done
echo "replay: $replayed diagnoses replayed, $failed failed"
[ "$failed" = 0 ] && [ "$replayed" -gt 0 ]
