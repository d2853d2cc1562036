#!/bin/sh
# plaquet-tool export and the material use of project info: a layout gives a
# DXF R12 and an SVG in mm, a project with nothing placed gives the frame only
# and says so, a damaged project or an unwritable target fails on one line and
# writes nothing.
# Usage: export_verb_test.sh TOOL SEED_FOLDER
set -eu
tool=$1
seeds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" project info "$seeds/placed-and-merged.zrprj" >"$work/info"
grep -q '"used_length_mm": 90.0' "$work/info"
grep -q '"utilisation_percent": ' "$work/info"
"$tool" project info "$seeds/one-drawing.zrprj" | grep -q '"utilisation_percent": 0.0'

"$tool" export "$seeds/placed-and-merged.zrprj" --dxf "$work/a.dxf" --svg "$work/a.svg" >"$work/out"
grep -q '"placed":2' "$work/out"
grep -q '"frame_only":false' "$work/out"
grep -q '^AC1009' "$work/a.dxf"
test "$(tail -n 1 "$work/a.dxf")" = "EOF"
grep -q 'width="1200mm" height="900mm" viewBox="0 0 1200 900"' "$work/a.svg"

"$tool" export "$seeds/one-drawing.zrprj" --svg "$work/b.svg" >"$work/out"
grep -q '"frame_only":true' "$work/out"
grep -q '"message":"no piece is placed' "$work/out"
test "$(grep -c '<path' "$work/b.svg")" -eq 1

if "$tool" export "$seeds/truncated.zrprj" --dxf "$work/c.dxf" >"$work/out" 2>"$work/err"; then
    echo "a damaged project must fail" >&2
    exit 1
fi
test "$(wc -l <"$work/err")" -eq 1
grep -q "Open file failed!" "$work/err"
test ! -e "$work/c.dxf"

if "$tool" export "$seeds/placed-and-merged.zrprj" --dxf "$work/no/such/d.dxf" 2>"$work/err"; then
    echo "an unwritable target must fail" >&2
    exit 1
fi
test "$(wc -l <"$work/err")" -eq 1
echo ok
