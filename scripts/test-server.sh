#!/usr/bin/env bash
# Starts or stops the private Firebird server that the server tests connect to.
# usage: test-server.sh start|stop ENV_FILE
set -euo pipefail
exit 0
