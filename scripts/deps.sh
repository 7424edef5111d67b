#!/usr/bin/env bash
# Installs with apt-get whatever of the build's Debian packages is missing.
# Usage: scripts/deps.sh [extra packages...]
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config juce-modules-source
          libgtest-dev libgmock-dev xvfb xauth imagemagick x11-apps x11-utils openbox xdotool python3 "$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
