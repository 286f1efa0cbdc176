#!/usr/bin/env bash
# Regenerates the PKCS#12 fixtures with openssl (3.x; the old PBEs need
# -legacy). Run from anywhere; writes next to this script.
#
#   key.pkcs8.der    the EC P-256 key as an unencrypted PKCS#8 PrivateKeyInfo
#   leaf.der         its certificate, issued by ca.der
#   ca.der           the issuing CA (self-signed)
#   <case>.p12       one file per row of the matrix below, password "kro-Test1"
#   utf8_password.p12  the same as legacy.p12 with the password "Pässwört€"
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pass="pass:kro-Test1"

openssl ecparam -name prime256v1 -genkey -noout -out "$work/ca.key"
openssl req -x509 -new -key "$work/ca.key" -subj "/CN=Korvalis Test CA" -days 36500 \
  -sha256 -out "$work/ca.pem"
openssl ecparam -name prime256v1 -genkey -noout -out "$work/leaf.key"
openssl req -new -key "$work/leaf.key" -subj "/CN=Korvalis Test Key" -out "$work/leaf.csr"
openssl x509 -req -in "$work/leaf.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -set_serial 4660 -days 36500 -sha256 -out "$work/leaf.pem"
openssl pkcs8 -topk8 -nocrypt -in "$work/leaf.key" -outform DER -out key.pkcs8.der
openssl x509 -in "$work/leaf.pem" -outform DER -out leaf.der
openssl x509 -in "$work/ca.pem" -outform DER -out ca.der

export_p12() {
  local name="$1"
  shift
  openssl pkcs12 -export -in "$work/leaf.pem" -inkey "$work/leaf.key" -name "Korvalis key" \
    -passout "$pass" -out "$name.p12" "$@"
}
export_p12 legacy -legacy                                    # 3DES key, RC2-40 certificates
export_p12 des3 -certpbe PBE-SHA1-3DES -keypbe PBE-SHA1-3DES # 3DES for both
export_p12 pbes2                                             # PBES2 with AES: not read
export_p12 nomac -legacy -nomac                              # no MacData
export_p12 certpbe_none -legacy -certpbe NONE                # certificates not encrypted
export_p12 keypbe_none -legacy -keypbe NONE                  # plain keyBag, no shrouded bag
export_p12 keysig -legacy -keysig                            # key-usage attribute
export_p12 chain -legacy -certfile "$work/ca.pem" -caname "Korvalis CA" # CA with a name
export_p12 chain_noattr -legacy -certfile "$work/ca.pem"     # CA without attributes
# A password outside ASCII: openssl writes its BMPString from UTF-8.
openssl pkcs12 -export -legacy -in "$work/leaf.pem" -inkey "$work/leaf.key" \
  -passout "pass:Pässwört€" -out utf8_password.p12
chmod 644 ./*.der ./*.p12
