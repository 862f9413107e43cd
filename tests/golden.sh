#!/usr/bin/env bash
# Runs one golden case and compares what the program did with what is expected.
#
#   golden.sh CASE WORKDIR PROGRAM [BINARY TARGET BUILD_DIR]
#
# CASE is a path without extension. CASE.ec (if present) is copied into a fresh
# WORKDIR, and PROGRAM runs there with the words of CASE.args (default "%f"),
# where %f stands for the copied input's name. PROGRAM may be a script that
# runs BINARY, which the build target TARGET of BUILD_DIR makes: when BINARY
# (or, without them, PROGRAM) is not there, the case fails naming the target.
# Expected results:
#   CASE.out    standard output (absent: must be empty)
#   CASE.err    standard error  (absent: must be empty)
#   CASE.code   exit code       (absent: 0)
#   CASE.files/ every file in it must exist in WORKDIR afterwards, byte for byte
#   CASE.absent names, one a line, of files that must not exist afterwards
#   CASE.both   (optional) standard output and standard error of a second run,
#               both sent into one pipe: the order in which they reach a reader
# With UPDATE_GOLDEN=1 the actual output, errors and code are written back
# instead, and so are CASE.both and the files of CASE.files/ when they exist.
# An empty CASE.files/ receives every file the run created or changed.
set -u
shopt -s nullglob
case_path=$1 work=$2 prog=$3
binary=${4:-$prog} target=${5:-$(basename "$prog")} build_dir=${6:-build}
name=$(basename "$case_path")
if [ ! -f "$binary" ] || [ ! -x "$binary" ]; then
  echo "--- program $binary is not built: cmake --build $build_dir --target $target"
  exit 1
fi
rm -rf "$work" && mkdir -p "$work" || exit 2
input=
if [ -f "$case_path.ec" ]; then cp "$case_path.ec" "$work/" && input="$name.ec"; fi
if [ -d "$case_path.pre" ]; then cp -r "$case_path.pre/." "$work/"; fi
args=()
if [ -f "$case_path.args" ]; then
  read -r -a words < "$case_path.args" || true
  for w in "${words[@]}"; do args+=("${w//%f/$input}"); done
else
  args=("$input")
fi
(cd "$work" && "$prog" "${args[@]}" > "$work/.stdout" 2> "$work/.stderr" < /dev/null)
code=$?
if [ -f "$case_path.both" ]; then
  (cd "$work" && "$prog" "${args[@]}" 2>&1 < /dev/null | cat > "$work/.both")
fi

# The files of the work folder that the run created or changed (a copied
# input still as it was copied is neither).
written_files() {
  local f b
  for f in "$work"/*; do
    b=$(basename "$f")
    [ -f "$f" ] || continue
    if [ "$b" = "$input" ] && cmp -s "$f" "$case_path.ec"; then continue; fi
    if [ -f "$case_path.pre/$b" ] && cmp -s "$f" "$case_path.pre/$b"; then continue; fi
    echo "$b"
  done
}

if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
  fail=0
  if [ -f "$case_path.both" ]; then cp "$work/.both" "$case_path.both"; fi
  if [ -s "$work/.stdout" ]; then cp "$work/.stdout" "$case_path.out"; else rm -f "$case_path.out"; fi
  if [ -s "$work/.stderr" ]; then cp "$work/.stderr" "$case_path.err"; else rm -f "$case_path.err"; fi
  if [ "$code" != 0 ]; then echo "$code" > "$case_path.code"; else rm -f "$case_path.code"; fi
  if [ -d "$case_path.files" ]; then
    kept=("$case_path.files"/*)
    if [ ${#kept[@]} = 0 ]; then
      while read -r b; do cp "$work/$b" "$case_path.files/"; done < <(written_files)
    fi
    for f in "${kept[@]}"; do
      b=$(basename "$f")
      if [ -f "$work/$b" ]; then cp "$work/$b" "$f"; else echo "--- missing file $b"; fail=1; fi
    done
  fi
  exit $fail
fi
fail=0
expect() {  # expect FILE-OR-EMPTY ACTUAL LABEL
  if [ -f "$1" ]; then cmp -s "$1" "$2" || { echo "--- $3 differs:"; diff "$1" "$2" | head -40; fail=1; }
  elif [ -s "$2" ]; then echo "--- unexpected $3:"; head -40 "$2"; fail=1; fi
}
expect "$case_path.out" "$work/.stdout" stdout
expect "$case_path.err" "$work/.stderr" stderr
if [ -f "$case_path.both" ]; then expect "$case_path.both" "$work/.both" "output through one pipe"; fi
want=0; [ -f "$case_path.code" ] && want=$(cat "$case_path.code")
[ "$code" = "$want" ] || { echo "--- exit code $code, expected $want"; fail=1; }
if [ -d "$case_path.files" ]; then
  for f in "$case_path.files"/*; do
    b=$(basename "$f")
    if [ ! -f "$work/$b" ]; then echo "--- missing file $b"; fail=1
    else cmp -s "$f" "$work/$b" || { echo "--- file $b differs:"; diff "$f" "$work/$b" | head -40; fail=1; }; fi
  done
fi
if [ -f "$case_path.absent" ]; then
  while read -r b; do [ -e "$work/$b" ] && { echo "--- file $b should not exist"; fail=1; }; done < "$case_path.absent"
fi
exit $fail
