#!/usr/bin/env bash
# Installs the Debian packages the build needs, and nothing when all are present.
# Usage: scripts/deps.sh [build|test|bench|fuzz]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config
          libbullet-dev libsdl2-dev libepoxy-dev libopenal-dev libstb-dev
          nlohmann-json3-dev libcli11-dev fonts-dejavu-core)
case "${1:-build}" in
  # Render tests and benchmarks draw with Mesa's software GL into an Xvfb screen; the dev
  # build compiles the benchmarks too, so a change that breaks one is caught by ./test.
  test)  packages+=(libgtest-dev googletest libbenchmark-dev xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0) ;;
  bench) packages+=(libbenchmark-dev xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0) ;;
  # libFuzzer and clang's sanitizer runtimes; clang-format for the format check.
  fuzz)  packages+=(clang libclang-rt-14-dev clang-format) ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
