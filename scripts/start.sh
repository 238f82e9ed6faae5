#!/usr/bin/env bash
# Sets the machine up, builds what the programs need to run (not the tests and benchmarks), and
# starts kelb7 on its embedded project database.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" kelb_programs
exec "$top/build/bin/kelb7" "$@"
