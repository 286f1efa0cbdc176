#!/usr/bin/env bash
# Builds the system and runs the reference host, which loads the modules the
# way the client's kernel does. With no arguments it decodes a certificate of
# the system store through the certificate module and prints its
# <Certificate> XML; any arguments go to kro-host as they are.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh >&2

# The tree scripts/test.sh builds too, configured as it configures it; once
# configured, the build step itself re-runs CMake when the build files
# changed.
source "$root/scripts/run_tree.sh"
out="$run_tree"
if [ ! -f "$out/build.ninja" ]; then configure_run_tree; fi
if ! cmake --build "$out" -j "$(nproc)" >"$out/run-build.log" 2>&1; then
  tail -n 40 "$out/run-build.log" >&2
  echo "run.sh: the build failed (whole log: $out/run-build.log)" >&2
  exit 1
fi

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
