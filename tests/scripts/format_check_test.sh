#!/usr/bin/env bash
# The formatting check of scripts/format.sh, run on a small repository of its own: it lists every
# tracked C++ file that differs from .clang-format, however many places differ (a file with
# thousands of them included), lists none that follows it, and answers 1 then, 0 on a clean tree.
set -euo pipefail
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
git init -q .
mkdir scripts
cp "$script" scripts/format.sh
printf 'BasedOnStyle: LLVM\nIndentWidth: 4\nColumnLimit: 110\n' > .clang-format
printf 'int tidy(int a) {\n    if (a > 0)\n        return 1;\n    return 0;\n}\n' > tidy.cpp
printf 'int  few( ){return 1 ;}\n' > few.h
# Thousands of differing places: clang-format's warnings run to far more than a pipe holds.
for i in $(seq 1 3000); do printf 'int  many%d( ){return %d ;}\n' "$i" "$i"; done > many.cpp
git add .
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
set +e
listed=$(bash scripts/format.sh --check)
code=$?
set -e
[ "$code" -eq 1 ] || fail "--check answered $code on an unformatted tree, not 1 (listed: $listed)"
expected=$(printf 'few.h\nmany.cpp')
[ "$listed" = "$expected" ] || fail "--check listed '$listed', expected '$expected'"
bash scripts/format.sh
set +e
listed=$(bash scripts/format.sh --check)
code=$?
set -e
[ "$code" -eq 0 ] || fail "--check answered $code after formatting, not 0 (listed: $listed)"
[ -z "$listed" ] || fail "--check listed '$listed' after formatting"
echo "format check: 1 passed, 0 failed"
