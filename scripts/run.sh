#!/usr/bin/env bash
# Builds the system and runs the reference host, which loads the modules the
# way the client's kernel does. With no arguments it loads a module and shows
# the thread registry it joined; any arguments go to kro-host as they are.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh >&2

out="${KRO_BUILD_ROOT:-$root/build}/run"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "$(nproc)" >/dev/null

if [ $# -eq 0 ]; then
  set -- load "$out/modules/kroTestThreadProbeA.so" Probe_BoundRoot Probe_StartWorker
fi
exec "$out/host/kro-host" "$@"
