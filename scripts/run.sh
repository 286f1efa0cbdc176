#!/usr/bin/env bash
# Builds the system and runs the reference host, which loads the modules the
# way the client's kernel does. With no arguments it decodes a certificate of
# the system store through the certificate module and prints its
# <Certificate> XML; any arguments go to kro-host as they are.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh >&2

out="${KRO_BUILD_ROOT:-$root/build}/run"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "$(nproc)" >/dev/null

if [ $# -eq 0 ]; then
  cert=""
  for candidate in /etc/ssl/certs/ISRG_Root_X1.pem /etc/ssl/certs/*.pem; do
    if [ -r "$candidate" ]; then cert="$candidate"; break; fi
  done
  [ -n "$cert" ] || { echo "run.sh: no certificate in /etc/ssl/certs" >&2; exit 1; }
  echo "kro-host cert $cert" >&2
  set -- cert --module "$out/modules/kroX509Reader.so" "$cert"
fi
exec "$out/host/kro-host" "$@"
