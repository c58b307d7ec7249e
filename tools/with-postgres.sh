#!/usr/bin/env bash
# Runs a command with a throw-away PostgreSQL server on 127.0.0.1: its own data folder,
# a free port, password authentication, a test role and a test database. The server's
# address reaches the command through QBK_PG_HOST, QBK_PG_PORT, QBK_PG_USER,
# QBK_PG_PASSWORD and QBK_PG_DATABASE, and the server stops when the command ends.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ]; then
    echo "with-postgres: no PostgreSQL server installed; PostgreSQL tests will skip" >&2
    exec "$@"
fi

dir=$(mktemp -d /tmp/qbk-pg.XXXXXX)
chmod 755 "$dir"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir"
    run_as=(runuser -u postgres --)
fi

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
admin=qbk_admin
admin_password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
user=qbk_test
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
database=qbk_test

stop() {
    "${run_as[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap stop EXIT

printf '%s\n' "$admin_password" > "$dir/pwfile"
[ ${#run_as[@]} -gt 0 ] && chown postgres: "$dir/pwfile"
"${run_as[@]}" "$bindir/initdb" -D "$dir/data" -A scram-sha-256 -U "$admin" \
    --pwfile="$dir/pwfile" >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
"${run_as[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/pg.log" \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir" -w start >/dev/null \
    || { cat "$dir/pg.log" >&2; exit 1; }

export PGPASSWORD="$admin_password"
psql_admin=(psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U "$admin" -d postgres)
"${psql_admin[@]}" -c "CREATE ROLE $user LOGIN PASSWORD '$password' CREATEDB"
"${psql_admin[@]}" -c "CREATE DATABASE $database OWNER $user"
unset PGPASSWORD

export QBK_PG_HOST=127.0.0.1 QBK_PG_PORT="$port" QBK_PG_USER="$user" \
    QBK_PG_PASSWORD="$password" QBK_PG_DATABASE="$database"
echo "with-postgres: PostgreSQL on 127.0.0.1:$port, database $database"
"$@"
