#!/usr/bin/env bash
# Formats every tracked C++ source with the project's .clang-format, or with --check only lists
# the files that do not follow it (exit 1 when any does).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cf=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$cf" ]; then
  echo "clang-format is not installed" >&2
  exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
  exit 0
fi
if [ "${1:-}" = "--check" ]; then
  # clang-format's own answer for each file (--Werror: non-zero where it would change the file),
  # never a search of its warnings, which would leave the pipe early on a file with many of them.
  bad=$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 16 -P "$(nproc)" bash -c 'for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$cf" |
    LC_ALL=C sort)
  if [ -n "$bad" ]; then
    echo "$bad"
    exit 1
  fi
  exit 0
fi
"$cf" -i "${files[@]}"
