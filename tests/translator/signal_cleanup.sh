#!/bin/sh
# signal_cleanup.sh TRANDEL: a run stopped by the file size limit while it
# writes leaves neither its temporary file nor a ta file; with the signal of
# that limit ignored, the write fails instead, and trandel reports it and
# ends with exit code 1, leaving nothing either.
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

# Standard error goes through a pipe, which the size limit does not stop.
err=$( (trap '' XFSZ; ulimit -f 0; exec "$trandel" wide.ec 2>&1 > /dev/null); echo "exit code $?")
case "$err" in
  *"can't write file 'wide.ta'"*"exit code 1") ;;
  *) echo "with SIGXFSZ ignored: $err" | tail -3; exit 1 ;;
esac
leftovers=$(ls -A | grep -v '^wide.ec$')
[ -z "$leftovers" ] || { echo "left behind: $leftovers"; exit 1; }
exit 0
