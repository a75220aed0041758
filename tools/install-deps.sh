#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is
# missing. Installing needs root; without it, the missing names are listed.
set -eu
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation
      libx11-dev libxext-dev libpng-dev libcairo2-dev xvfb xauth xclip xdotool poppler-utils
      clang libclang-rt-dev clang-format)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages (install them as root): ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
