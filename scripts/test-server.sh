#!/usr/bin/env bash
# Starts or stops the private Firebird server that the server tests connect to.
# usage: test-server.sh start|stop ENV_FILE [plain-wire]
#
# start: sets up a server of its own in a temporary folder (its own firebird.conf, port on
# 127.0.0.1, copy of the security database with a random SYSDBA password, lock folder), starts
# Debian's /usr/sbin/firebird there and writes ENV_FILE (mode 0600) with
#   KELB_TEST_FB_SERVER=127.0.0.1/PORT   KELB_TEST_FB_PASSWORD=...   KELB_TEST_FB_DATA_DIR=...
# Debian's own firebird3.0 service is neither needed nor touched.
# plain-wire: the server does not encrypt its connections, so a relay in front of it sees the
# statements a client sends (the tests that cut a connection under one statement need that).
# stop: ends the server started for ENV_FILE (by its process id) and removes its folder.
set -euo pipefail

action=${1:-}
env_file=${2:-}
wire=${3:-}
if [[ -z $action || -z $env_file || ( -n $wire && $wire != plain-wire ) ]]; then
  echo "usage: $0 start|stop ENV_FILE [plain-wire]" >&2
  exit 2
fi

debian_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
server_bin=/usr/sbin/firebird

find_security_db() {
  local f
  for f in /var/lib/firebird/3.0/system/security3.fdb \
           $(dpkg -L firebird3.0-common firebird3.0-server 2>/dev/null | grep 'security3\.fdb$' || true); do
    [[ -f $f ]] && { echo "$f"; return 0; }
  done
  return 1
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

port_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start() {
  if [[ ! -x $server_bin ]]; then
    echo "test-server: $server_bin is missing (package firebird3.0-server); server tests will be skipped" >&2
    : >"$env_file"
    return 0
  fi
  local dir port password security pid i entry
  dir=$(mktemp -d "${TMPDIR:-/tmp}/kelb-fbserver.XXXXXX")
  chmod 700 "$dir"
  mkdir -p "$dir/lock" "$dir/data" "$dir/intl"
  for entry in firebird.msg plugins plugins.conf lib UDF; do
    ln -s "$debian_root/$entry" "$dir/$entry"
  done
  # The engine does not load character-set modules through a symbolic link.
  cp "$debian_root/intl/libfbintl.so" "$dir/intl/"
  cp -L "$debian_root/intl/fbintl.conf" "$dir/intl/"

  port=$(free_port)
  cat >"$dir/firebird.conf" <<CONF
# Private Firebird server for the test suite.
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
ServerMode = Super
CONF
  if [[ $wire == plain-wire ]]; then
    echo "WireCrypt = Disabled" >>"$dir/firebird.conf"
  fi
  echo "security.db = $dir/security3.fdb" >"$dir/databases.conf"

  # Debian's security database is readable by root and the firebird group only; anyone else gets
  # a fresh one made from Debian's script.
  if security=$(find_security_db) && cp "$security" "$dir/security3.fdb" 2>/dev/null; then
    :
  else
    FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock isql-fb -q >/dev/null <<SQL
create database '$dir/security3.fdb';
input '/usr/share/firebird/3.0/security.sql';
quit;
SQL
  fi
  chmod 600 "$dir/security3.fdb"

  # The password reaches isql through its standard input only, never a command line.
  password=$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock isql-fb -q -user SYSDBA "$dir/security3.fdb" >"$dir/isql.log" 2>&1 <<SQL
create or alter user SYSDBA password '$password' using plugin Srp;
commit;
quit;
SQL
  if grep -q "Statement failed" "$dir/isql.log"; then
    echo "test-server: could not set the SYSDBA password:" >&2
    cat "$dir/isql.log" >&2
    rm -rf "$dir"
    return 1
  fi

  FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock setsid "$server_bin" </dev/null >"$dir/server.log" 2>&1 &
  pid=$!
  echo "$pid" >"$dir/server.pid"
  for ((i = 0; i < 100; i++)); do
    port_answers "$port" && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "test-server: the server ended at start:" >&2
      cat "$dir/server.log" >&2
      rm -rf "$dir"
      return 1
    fi
    sleep 0.1
  done
  if ! port_answers "$port"; then
    echo "test-server: port $port does not answer" >&2
    kill "$pid" 2>/dev/null || true
    rm -rf "$dir"
    return 1
  fi

  (umask 077; cat >"$env_file" <<ENV
KELB_TEST_FB_SERVER=127.0.0.1/$port
KELB_TEST_FB_PASSWORD=$password
KELB_TEST_FB_DATA_DIR=$dir/data
KELB_TEST_FB_SERVER_DIR=$dir
KELB_TEST_FB_SERVER_PID=$pid
ENV
  )
  chmod 600 "$env_file"
  echo "test-server: Firebird on 127.0.0.1/$port (pid $pid)"
}

stop() {
  [[ -s $env_file ]] || return 0
  local dir pid i
  dir=$(sed -n 's/^KELB_TEST_FB_SERVER_DIR=//p' "$env_file")
  pid=$(sed -n 's/^KELB_TEST_FB_SERVER_PID=//p' "$env_file")
  # Only the server this script started: its pid and its binary.
  if [[ -n $pid ]] && [[ $(readlink "/proc/$pid/exe" 2>/dev/null || true) == "$server_bin" ]]; then
    kill "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  if [[ -n $dir && -d $dir && $dir == */kelb-fbserver.* ]]; then
    rm -rf "$dir"
  fi
  : >"$env_file"
}

case $action in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop ENV_FILE" >&2; exit 2 ;;
esac
