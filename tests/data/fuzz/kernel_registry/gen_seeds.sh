#!/usr/bin/env bash
# Seeds of the kernel_registry fuzz target: a certificate made by openssl (DER
# and PEM, with extensions whose values are parsed again as embedded DER), an
# indefinite-length SEQUENCE and a SET (odd first byte: parsed with limits).
set -euo pipefail
cd "$(dirname "$0")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$tmp/key.pem" -out cert.pem -days 3650 -subj "/CN=Fuzz Seed/O=Korvalis Test" \
  -addext "subjectAltName=DNS:seed.invalid,email:seed@seed.invalid" \
  -addext "keyUsage=critical,digitalSignature" 2>/dev/null
openssl x509 -in cert.pem -outform DER -out cert.der
printf '\x30\x80\x02\x01\x05\x04\x03\x30\x01\x00\x00\x00' > indefinite.der
printf '\x31\x0a\x04\x08\x30\x06\x06\x04\x2a\x03\x04\x05' > set_with_embedded.der
