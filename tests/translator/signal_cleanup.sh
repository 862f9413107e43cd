#!/bin/sh
# signal_cleanup.sh TRANDEL: a run stopped by the file size limit while it
# writes leaves neither its temporary file nor a ta file.
trandel=$1
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
ops=a0
i=1
while [ $i -lt 300 ]; do ops="$ops, a$i"; i=$((i + 1)); done
{
  echo "node wide (a0 : bool) returns (ok : bool);"
  echo "var $(echo "$ops" | sed 's/a0, //') : bool;"
  echo "let"
  i=1
  while [ $i -lt 300 ]; do echo "a$i = a0 xor pre a$((i - 1));"; i=$((i + 1)); done
  echo "ok = #($ops);"
  echo "tel"
} > wide.ec
(ulimit -f 64; exec "$trandel" wide.ec) 2> /dev/null
code=$?
[ "$code" -gt 128 ] || { echo "trandel ended with $code, not by a signal"; exit 1; }
leftovers=$(ls -A | grep -v '^wide.ec$')
[ -z "$leftovers" ] || { echo "left behind: $leftovers"; exit 1; }
exit 0
