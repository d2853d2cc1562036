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

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
