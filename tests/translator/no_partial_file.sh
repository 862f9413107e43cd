#!/usr/bin/env bash
# A failed run of trandel leaves no temporary file behind and never touches an
# earlier NODE.ta; a successful one replaces it with an ordinary file.
#   no_partial_file.sh TRANDEL FIXTURES_DIR
set -u
trandel=$1 fix=$2
fail=0
work=$(mktemp -d) || exit 2
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

check() {  # check LABEL CONDITION...
  local label=$1; shift
  "$@" || { echo "--- $label"; fail=1; }
}
listing() { (cd "$1" && ls -A | tr '\n' ' '); }

# An operator without ta form: the earlier file stays, nothing else appears.
d=$work/div && mkdir "$d" && cp "$fix/div.ec" "$fix/div.pre/d.ta" "$d/"
(cd "$d" && umask 022 && "$trandel" div.ec >/dev/null 2>&1); code=$?
check "div: exit code $code" [ "$code" = 1 ]
check "div: d.ta changed" cmp -s "$fix/div.pre/d.ta" "$d/d.ta"
check "div: files $(listing "$d")" [ "$(listing "$d")" = "d.ta div.ec " ]

# NODE.ta is a directory: the file cannot be put in place.
d=$work/dir && mkdir -p "$d/n.ta" && cp "$fix/arrow.ec" "$d/" && echo keep > "$d/n.ta/keep"
(cd "$d" && "$trandel" arrow.ec >/dev/null 2>"$d/../dir.err"); code=$?
check "dir: exit code $code" [ "$code" = 1 ]
check "dir: message" grep -qx "can't open file 'n.ta'" "$work/dir.err"
check "dir: files $(listing "$d")" [ "$(listing "$d")" = "arrow.ec n.ta " ]
check "dir: n.ta/keep lost" [ -f "$d/n.ta/keep" ]

# A successful run replaces an older file; the new one follows the umask.
d=$work/ok && mkdir "$d" && cp "$fix/arrow.ec" "$d/" && echo old > "$d/n.ta" && chmod 600 "$d/n.ta"
(cd "$d" && umask 022 && "$trandel" arrow.ec >/dev/null 2>&1); code=$?
check "ok: exit code $code" [ "$code" = 0 ]
check "ok: n.ta content" cmp -s "$fix/arrow.files/n.ta" "$d/n.ta"
check "ok: n.ta mode $(stat -c %a "$d/n.ta")" [ "$(stat -c %a "$d/n.ta")" = 644 ]
check "ok: files $(listing "$d")" [ "$(listing "$d")" = "arrow.ec n.ta " ]

# A directory without write permission (not a test for root, who may write anyway).
if [ "$(id -u)" != 0 ]; then
  d=$work/ro && mkdir "$d" && cp "$fix/arrow.ec" "$d/" && echo old > "$d/n.ta" && chmod a-w "$d"
  (cd "$d" && "$trandel" arrow.ec >/dev/null 2>"$work/ro.err"); code=$?
  check "ro: exit code $code" [ "$code" = 1 ]
  check "ro: message" grep -qx "can't open file 'n.ta'" "$work/ro.err"
  check "ro: n.ta changed" [ "$(cat "$d/n.ta")" = old ]
fi
exit $fail
