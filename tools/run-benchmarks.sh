#!/usr/bin/env bash
# Runs every benchmark program in a folder.
set -euo pipefail
for b in "$1"/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
