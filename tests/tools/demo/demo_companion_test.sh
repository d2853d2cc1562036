#!/bin/sh
# plaquet-demo beside a running companion: the layout it places is exported
# and the companion's drawing of it lands beside the screenshots. (Without a
# companion, as in the plaquet_demo_session test, it says so in one line.)
# Usage: demo_companion_test.sh DEMO COMPANION
set -eu
demo=$1
companion=$2
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" "$work/companion"
chmod 700 "$XDG_RUNTIME_DIR"

# --no-answer: the demo's program folder keeps its para.dat.
mkdir -p "$work/demo/config"
"$companion" --out "$work/companion" --no-answer --photo-dir "$work/demo/config" \
    </dev/null >"$work/companion.log" 2>&1 &
pid=$!
for _ in $(seq 50); do grep -q listening "$work/companion.log" && break; sleep 0.1; done
"$demo" "$work/demo" --companion-out "$work/companion" >"$work/demo.log" 2>&1 || {
    cat "$work/demo.log" "$work/companion.log" >&2
    exit 1
}
grep -q "<svg" "$work/demo/companion-layout.svg"
# Every piece the demo placed with the mouse is in the companion's drawing.
placed=$(sed -n 's/.*: \([0-9]*\) pieces placed with the mouse/\1/p' "$work/demo.log")
[ "$placed" -gt 0 ]
[ "$(grep -c "<g>" "$work/demo/companion-layout.svg")" -ge "$placed" ]
