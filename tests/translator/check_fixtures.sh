#!/usr/bin/env bash
# Runs the ta checker over every expected ta file of the translator's golden
# cases and over every earlier file they start from.
#   check_fixtures.sh TACHECK FIXTURES_DIR
set -u
tacheck=$1 dir=$2
n=0 fail=0
for f in "$dir"/*.files/*.ta "$dir"/*.pre/*.ta; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  "$tacheck" "$f" || fail=1
done
[ "$n" -gt 0 ] || { echo "no ta file under $dir"; exit 1; }
exit $fail
