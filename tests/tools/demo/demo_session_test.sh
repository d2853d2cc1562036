#!/bin/sh
# plaquet-demo with no companion listening: the whole session runs, and the
# export step says in one line that no cutting program took the layout.
# Usage: demo_session_test.sh DEMO OUTDIR
set -eu
demo=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A runtime folder of its own: no companion of another session is found.
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The output folder is named relative to where the demo starts, as `make run`
# names it: files land there, not in the program's folder.
rm -rf "$out"
mkdir -p "$(dirname "$out")"
# The program folder stays as built: the demo's state goes to a folder of
# its own, the camera and calibration libraries' settings files
# ("CameraManagerPara.ini", "NinePointCalibCfg.ini") included.
bin=$(cd "$(dirname "$demo")" && pwd)
touch "$work/before"
sleep 1
(cd "$(dirname "$out")" && "$demo" "$(basename "$out")") >"$work/demo.log" 2>&1 || {
    cat "$work/demo.log" >&2
    exit 1
}
cat "$work/demo.log"
for f in main_window.png demo_layout.plq projector.png main_window_photo.png fill.png; do
    [ -f "$out/$f" ] || { echo "missing $out/$f" >&2; exit 1; }
done
[ "$(grep -c "no companion cutting program is running; the layout was not exported" "$work/demo.log")" -eq 1 ]
changed=$(find "$bin" -maxdepth 1 -type f -newer "$work/before")
if [ -n "$changed" ]; then
    echo "the demo wrote into the program folder:" >&2
    echo "$changed" >&2
    exit 1
fi
for f in layout_cfg.ini size_lib.ini Calib_CalibLib.ini Image_Read.jpg NinePointCalibCfg.ini \
    CameraManagerPara.ini; do
    [ -f "$out/config/$f" ] || { echo "missing $out/config/$f" >&2; exit 1; }
done
