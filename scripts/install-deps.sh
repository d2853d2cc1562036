#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: it only
# installs what is missing, runs `apt-get update` at most once, and uses sudo
# when not running as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6
  qt6-translations-l10n  # Qt's own texts (buttons, file dialog) in Chinese
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev
  libboost-dev libgeos-dev
  libpolyclipping-dev  # offsets of the nesting engine
  libnest2d-dev libnlopt-cxx-dev  # the nesting benchmark's reference
  python3-shapely  # the nesting layout checker
  clang libclang-rt-14-dev
  libfreetype-dev libfontconfig-dev fonts-wqy-microhei
  python3-ezdxf  # peer reader for the DXF tests
  libqpdf-dev hp2xx poppler-utils
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libopencv-calib3d-dev  # calibration
  libaravis-dev aravis-tools libusb-1.0-0-dev  # camera layer; fake GigE camera of the tests
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

# Another install (apt, unattended upgrades) may hold the package manager's
# locks: wait for it up to five minutes rather than fail at once. apt waits for
# the dpkg lock itself; the lists lock of `update` is retried here.
lock_wait=300
apt_get() {
  local deadline=$((SECONDS + lock_wait)) log
  log=$(mktemp)
  while true; do
    if $SUDO apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$log"; then
      cat "$log" >&2
      rm -f "$log"
      return 0
    fi
    cat "$log" >&2
    if ! grep -qE "Could not get lock|Unable to lock|Unable to acquire" "$log" ||
       [ "$SECONDS" -ge "$deadline" ]; then
      rm -f "$log"
      return 1
    fi
    echo "install-deps: the package manager is busy; waiting for it" >&2
    sleep 5
  done
}

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
