#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing (nothing from elsewhere).
set -euo pipefail

# Fonts: DejaVu Sans (and its condensed cut) for dialog text, WenQuanYi Micro Hei for Korean and Chinese.
packages=(cmake ninja-build ccache clang-format g++ libgtest-dev libgmock-dev libbenchmark-dev libpng-dev pkg-config
          libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
