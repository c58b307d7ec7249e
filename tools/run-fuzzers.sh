#!/usr/bin/env bash
# Runs every libFuzzer target in a folder for a bounded time, all at once, and fails when
# any of them finds a crash or a sanitizer report.
set -uo pipefail
dir=$1
seconds=${2:-20}
pids=()
names=()
for target in "$dir"/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$dir/$name.corpus"
    mkdir -p "$corpus"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$dir/$name-" "$corpus" >"$dir/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
[ ${#pids[@]} -gt 0 ] || { echo "run-fuzzers: no fuzz targets in $dir" >&2; exit 1; }
failed=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${names[$i]}: $(grep -Eo '#[0-9]+.*DONE.*' "$dir/${names[$i]}.log" | tail -n 1)"
    else
        echo "fuzz ${names[$i]}: FAILED" >&2
        tail -n 40 "$dir/${names[$i]}.log" >&2
        failed=1
    fi
done
exit $failed
