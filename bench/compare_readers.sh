#!/usr/bin/env bash
# Times `plaquet-tool read` against reference readers on the same generated
# files, in one run, and prints the ratios. CPU seconds (user + system) are
# compared, so a busy machine skews the result less than wall time.
# Usage: bench/compare_readers.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
tool="$build/bin/plaquet-tool"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# cpu_seconds CMD...: runs CMD with output discarded, prints its CPU seconds.
cpu_seconds() {
    local TIMEFORMAT='%3U %3S'
    { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f", $1 + $2 }'
}

# DXF: against ezdxf reading the same file (ezdxf.readfile only parses; our
# time includes building the pieces and printing a summary).
if [ -x "$build/bin/bench_readers" ]; then
    "$build/bin/bench_readers" --generate-dxf "$tmp/bench.dxf"
    mb=$(awk -v b="$(stat -c %s "$tmp/bench.dxf")" 'BEGIN { printf "%.1f", b / 1e6 }')
    ours=$(cpu_seconds "$tool" read "$tmp/bench.dxf" --summary)
    python=""
    for p in /usr/bin/python3 python3; do
        if "$p" -c 'import ezdxf' 2>/dev/null; then python=$p; break; fi
    done
    if [ -n "$python" ]; then
        ref=$(cpu_seconds "$python" -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' "$tmp/bench.dxf")
        awk -v o="$ours" -v r="$ref" -v mb="$mb" 'BEGIN {
            printf "DXF %s MB: plaquet-tool read %.2f s (%.0f MB/s), ezdxf.readfile %.2f s, ratio %.1fx (target 10x)\n",
                   mb, o, mb / o, r, r / o }'
    else
        echo "DXF $mb MB: plaquet-tool read $ours s; python3-ezdxf not installed"
    fi
fi

# PLT: against hp2xx writing its gnuplot polylines of the same plot.
if [ -x "$build/bin/bench_readers" ]; then
    "$build/bin/bench_readers" --generate-plt "$tmp/bench.plt"
    mb=$(awk -v b="$(stat -c %s "$tmp/bench.plt")" 'BEGIN { printf "%.1f", b / 1e6 }')
    ours=$(cpu_seconds "$tool" read "$tmp/bench.plt" --summary)
    if command -v hp2xx >/dev/null; then
        ref=$(cpu_seconds hp2xx -q -m gpt -f /dev/null "$tmp/bench.plt")
        awk -v o="$ours" -v r="$ref" -v mb="$mb" 'BEGIN {
            printf "PLT %s MB: plaquet-tool read %.2f s (%.0f MB/s), hp2xx %.2f s, ratio %.1fx (target 2x)\n",
                   mb, o, mb / o, r, r / o }'
    else
        echo "PLT $mb MB: plaquet-tool read $ours s; hp2xx not installed"
    fi
fi
