#!/bin/sh
# plaquet-tool teeth: a pattern cut into a rectangle gives the new outline and
# the out point; a click too far away, a pattern that does not fit, a bad
# letter and a missing option each fail with one line on stderr and exit 1.
# Usage: teeth_verb_test.sh TOOL
set -eu
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rect="0 0;100 0;100 50;0 50"

"$tool" teeth --outline "$rect" --at 20 1 --pattern VUH --inward >"$work/out"
grep -q '"out":\[20.0,0.0\]' "$work/out"
grep -q '\[21.25,2.5\]' "$work/out"   # the V's apex, 2.5 mm inside
grep -q '\[31.0,1.25\]' "$work/out"   # the H, after the 4 mm half-size spacing
"$tool" teeth --outline "$rect" --at 20 0 --pattern v --outward --height 3 | grep -q '\[21.25,-3.0\]'

fails() { # expected text, then the arguments
    want=$1
    shift
    if "$tool" teeth "$@" >"$work/o" 2>"$work/e"; then
        echo "accepted: $*" >&2
        exit 1
    fi
    [ "$(wc -l <"$work/e")" -eq 1 ] || { cat "$work/e" >&2; exit 1; }
    grep -q "$want" "$work/e" || { cat "$work/e" >&2; exit 1; }
    [ ! -s "$work/o" ]
}
fails "from the outline" --outline "$rect" --at 20 20 --pattern V
fails "from the outline" --outline "$rect" --at 20 3 --pattern V --tolerance 2
fails "needs" --outline "0 0;10 0;10 5;0 5" --at 2 0 --pattern VVVVVVVVV
fails "cross" --outline "0 0;100 0;100 2;0 2" --at 20 0 --pattern V --inward --height 3
fails "no tooth code" --outline "$rect" --at 20 0 --pattern VX
fails "usage" --outline "$rect" --at 20 0
fails "not a number" --outline "$rect" --at 20 zero --pattern V
fails "three points" --outline "0 0;1 1" --at 0 0 --pattern V
"$tool" teeth --outline "$rect" --at 20 3 --pattern V --tolerance 4 >/dev/null
echo ok
