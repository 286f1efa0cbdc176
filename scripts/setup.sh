#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine.
# Only missing packages are installed; apt-get runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential g++-multilib cmake ninja-build pkg-config python3 binutils
  clang libclang-rt-14-dev llvm
  libgtest-dev libgmock-dev googletest libbenchmark-dev libmbedtls-dev
  zlib1g-dev libcrypto++-dev libsqlite3-dev openjdk-17-jdk-headless openjdk-17-jre
  openssl libssl-dev python3-cryptography ca-certificates
  libxml2-dev
  tcl8.6-dev tk8.6-dev
  xvfb xdotool x11-apps
  libpcsclite-dev pcscd vsmartcard-vpcd
)

# One dpkg query for all of them (run.sh calls this before every run).
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)"
declare -A present=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then present[$name]=1; fi
done <<<"$installed"
missing=()
for p in "${packages[@]}"; do
  if [ -z "${present[$p]:-}" ]; then missing+=("$p"); fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
