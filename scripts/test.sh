#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test; exits non-zero when any test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
started=$(date +%s)
bash "$top/scripts/setup.sh"
built=$(date +%s)
status=0
# Every program file compiles with clang too (syntax only), so code only GCC accepts cannot land.
python3 "$top/scripts/clang-syntax-check.py" --build "$top/build" --jobs "$(nproc)" || status=1
# Every tracked C++ file follows .clang-format (scripts/format.sh formats them).
if ! unformatted=$(bash "$top/scripts/format.sh" --check); then
  echo "Not formatted as .clang-format says (run scripts/format.sh):" >&2
  echo "$unformatted" >&2
  status=1
fi
checked=$(date +%s)
cd "$top/build"

# Tests that need a real Firebird server get a private one on 127.0.0.1 for the length of the run.
server_env=$(mktemp)
cleanup() {
  bash "$top/scripts/test-server.sh" stop "$server_env" || true
  rm -f "$server_env"
}
trap cleanup EXIT
# plain-wire: the tests that cut a connection under one statement find it in what the client sends.
bash "$top/scripts/test-server.sh" start "$server_env" plain-wire
set -a
# shellcheck disable=SC1090
. "$server_env"
set +a

export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?
tested=$(date +%s)
# A short run of every fuzz target (a long one is scripts/fuzz.sh on its own).
bash "$top/scripts/fuzz.sh" --seconds "${KELB_FUZZ_SECONDS:-15}" || status=1
finished=$(date +%s)
echo "Set-up and build: $((built - started)) s; clang and format checks: $((checked - built)) s; tests: $((tested - checked)) s;" \
  "fuzzing: $((finished - tested)) s"
exit $status
