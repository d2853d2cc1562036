#!/bin/sh
# Installs the build into a scratch prefix and checks that the program, its
# libraries, language files, samples, desktop entry and icon are where a
# desktop finds them, and that the installed program starts and keeps running.
# Usage: install_test.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
prefix="$work/usr"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

home="$prefix/lib/MorvanePlaquet"
for f in bin/MorvanePlaquet bin/plaquet-tool Language/lang_chs.ini Language/lang_en.ini \
         Language/lang_other.ini Samples/shoe_model.dxf; do
    [ -e "$home/$f" ] || { echo "missing $home/$f" >&2; exit 1; }
done
ls "$home/bin/"*.so >/dev/null
# The links on the path lead to the program in its own folder.
[ "$(readlink -f "$prefix/bin/MorvanePlaquet")" = "$(readlink -f "$home/bin/MorvanePlaquet")" ]
desktop="$prefix/share/applications/morvaneplaquet.desktop"
grep -qx "Exec=MorvanePlaquet" "$desktop"
grep -qx "Icon=morvaneplaquet" "$desktop"
grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/morvaneplaquet.svg"

# The installed program finds its libraries and starts (offscreen, a
# runtime folder of its own for the single-instance lock).
"$prefix/bin/plaquet-tool" read "$home/Samples/shoe_model.dxf" --summary >/dev/null
mkdir -m 700 "$work/run"
XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/MorvanePlaquet" >"$work/run.log" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" || { cat "$work/run.log" >&2; exit 1; }
