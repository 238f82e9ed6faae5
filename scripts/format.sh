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
if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    if "$cf" --dry-run "$f" 2>&1 | grep -q 'warning:'; then
      echo "$f"
      bad=1
    fi
  done
  exit $bad
fi
"$cf" -i "${files[@]}"
