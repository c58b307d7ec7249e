#!/usr/bin/env bash
# Runs every benchmark program in a folder. The benchmarks that measure PostgreSQL too get
# a throw-away server (tools/with-postgres.sh) unless QBK_PG_* already names one.
set -euo pipefail
if [ -z "${QBK_PG_HOST:-}" ] && [ -z "${QBK_BENCH_SERVER_TRIED:-}" ]; then
    export QBK_BENCH_SERVER_TRIED=1
    exec "$(dirname "$0")/with-postgres.sh" "$0" "$@"
fi
for b in "$1"/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
