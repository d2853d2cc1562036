#!/bin/sh
# plaquet-tool project: resave gives back the very bytes it read (through a
# scrambled .plq and back), info converts names to UTF-8, and a damaged file
# gives exit code 1 with one line on stderr.
# Usage: project_verb_test.sh TOOL SEED_FOLDER
set -eu
tool=$1
seeds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for seed in one-drawing placed-and-merged; do
    "$tool" project resave "$seeds/$seed.zrprj" "$work/a.zrprj" >/dev/null
    cmp "$seeds/$seed.zrprj" "$work/a.zrprj"
    "$tool" project resave "$work/a.zrprj" "$work/b.plq" >/dev/null
    if cmp -s "$work/a.zrprj" "$work/b.plq"; then
        echo "a .plq file must be scrambled" >&2
        exit 1
    fi
    "$tool" project resave "$work/b.plq" "$work/c.zrprj" >/dev/null
    cmp "$seeds/$seed.zrprj" "$work/c.zrprj"
done

"$tool" project info "$seeds/one-drawing.zrprj" | grep -q '"name": "鞋面"'

if "$tool" project info "$seeds/truncated.zrprj" >"$work/out" 2>"$work/err"; then
    echo "a damaged file must fail" >&2
    exit 1
fi
test "$(wc -l <"$work/err")" -eq 1
grep -q "Open file failed!" "$work/err"
test ! -s "$work/out"
echo ok
