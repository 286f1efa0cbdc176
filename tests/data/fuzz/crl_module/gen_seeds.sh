#!/usr/bin/env bash
# Seeds of the CRL module's fuzz target from the CRL fixtures
# (tests/data/crl). The first byte of a seed picks the decode order (plain,
# limited, both) and the serial asked for; the rest is the CRL.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
crl="$here/../../crl"
for f in full delta empty gentime_this gentime_next odd_serials; do
  for m in 0 1 2; do
    { printf "\\x0$m"; cat "$crl/$f.der"; } >"$here/seed_${f}_$m"
  done
done
{ printf '\x05'; cat "$crl/full.pem"; } >"$here/seed_full_pem"
# A large list cut short: the limited decode leaves it undecoded, the plain
# decode fails in the middle of it.
{ printf '\x02'; head -c 12000 "$crl/large.der"; } >"$here/seed_large_cut"
