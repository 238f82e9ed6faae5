#!/usr/bin/env bash
# Sets the machine up, builds, and starts kelb7 on its embedded project database.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
exec "$top/build/bin/kelb7" "$@"
