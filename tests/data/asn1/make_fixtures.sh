#!/usr/bin/env bash
# Regenerates the ASN.1 test fixtures with openssl:
#   ec_cert.pem / ec_cert.der  a small self-signed P-256 certificate
#   signed_ber.p7              a streamed S/MIME signature: BER with
#                              indefinite lengths and constructed OCTET STRINGs
#   uuid_policy_cert.der       a certificate whose policy OID has a 128-bit
#                              arc (2.25.<UUID>)
# The tests compare the parser with `openssl asn1parse` at run time, so the
# fixtures may be regenerated at will.
set -euo pipefail
cd "$(dirname "$0")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
openssl ecparam -name prime256v1 -genkey -noout -out "$tmp/key.pem"
openssl req -new -x509 -key "$tmp/key.pem" -days 3650 -sha256 \
  -subj "/C=DE/O=Korvalis Test/CN=ASN.1 fixture" -out ec_cert.pem
openssl x509 -in ec_cert.pem -outform DER -out ec_cert.der
openssl req -new -x509 -key "$tmp/key.pem" -days 3650 -sha256 \
  -subj "/CN=UUID policy" -outform DER -out uuid_policy_cert.der \
  -addext "certificatePolicies=2.25.329800735698586629295641978511506172918"
printf 'korvalis streamed content\n' >"$tmp/content.txt"
openssl smime -sign -stream -binary -nodetach -outform DER -in "$tmp/content.txt" \
  -signer ec_cert.pem -inkey "$tmp/key.pem" -noattr -out signed_ber.p7
