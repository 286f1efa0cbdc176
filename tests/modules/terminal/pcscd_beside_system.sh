#!/usr/bin/env bash
# The end-to-end program beside a running pcscd that stands for the system's:
# its tests pass, and that daemon still runs and answers on its socket
# afterwards. The stand-in runs in a mount namespace of its own, so the
# machine's /run/pcscd is never touched; without CAP_SYS_ADMIN that namespace
# comes with a user namespace in which the caller is root.
#
#   pcscd_beside_system.sh END_TO_END_PROGRAM
set -euo pipefail

if [ "$1" != "--inside" ]; then
  if unshare --mount --propagation private true 2>/dev/null; then
    exec unshare --mount --propagation private bash "$0" --inside "$1"
  fi
  # Without CAP_SYS_ADMIN a user namespace of our own gives it.
  if refused="$(unshare --user --map-root-user --mount --propagation private true 2>&1)"; then
    exec unshare --user --map-root-user --mount --propagation private bash "$0" --inside "$1"
  fi
  reason="no private mount namespace (unshare --mount needs CAP_SYS_ADMIN;"
  reason+=" unshare --user --map-root-user --mount: $refused)"
  if [ -n "${CI+set}" ]; then
    echo "FAIL: $reason (CI is set: this test must run)"
    exit 1
  fi
  echo "skipped: $reason"
  exit 77
fi
program="$2"

if ! mkdir -p /run/pcscd 2>/dev/null; then
  # /run is not ours to write (a user namespace): a tmpfs of our own on it.
  mount -t tmpfs -o mode=0755 tmpfs /run
  mkdir /run/pcscd
fi
mount -t tmpfs -o mode=0755 tmpfs /run/pcscd
work="$(mktemp -d)"
mkdir "$work/readers"
/usr/sbin/pcscd -f -c "$work/readers" >"$work/pcscd.log" 2>&1 &
system_pcscd=$!
cleanup() {
  kill "$system_pcscd" 2>/dev/null || true
  wait "$system_pcscd" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

answers() {  # the daemon's socket accepts a connection
  python3 -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])' \
    /run/pcscd/pcscd.comm 2>/dev/null
}
for _ in $(seq 100); do answers && break; sleep 0.1; done
answers || { echo "the stand-in system pcscd did not start:"; cat "$work/pcscd.log"; exit 1; }

"$program"

if ! kill -0 "$system_pcscd" 2>/dev/null; then
  echo "FAIL: the running pcscd was stopped by the tests"
  cat "$work/pcscd.log"
  exit 1
fi
answers || { echo "FAIL: the running pcscd no longer answers on /run/pcscd/pcscd.comm"; exit 1; }
echo "the running pcscd (pid $system_pcscd) was left alone"
