#!/usr/bin/env bash
# Regenerates the stream type matcher's fixtures with openssl. Run from
# anywhere; writes next to this script.
#
#   data.p7 (binary content), data_text.p7 (short text), signed_pdf.p7 (content attached), signed_text.p7,
#   signed_detached.p7, enveloped.p7, digested.p7, encrypted.p7   openssl cms
#   tst_token.der   a time-stamp token (openssl ts -reply -token_out)
#   doc.pdf         a minimal PDF, the content of signed_pdf.p7
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf '%%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%%%EOF\n' > doc.pdf
printf 'Plain text content of a signature.\n' > "$work/text.txt"
head -c 256 /dev/urandom > "$work/binary.bin"

openssl ecparam -name prime256v1 -genkey -noout -out "$work/key.pem"
cat > "$work/tsa.cnf" <<'CNF'
[req]
distinguished_name = dn
[dn]
[tsa_ext]
extendedKeyUsage = critical,timeStamping
[tsa]
default_tsa = tsa_config
[tsa_config]
serial = ./serial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ess_cert_id_alg = sha256
CNF
openssl req -x509 -new -key "$work/key.pem" -subj "/CN=Korvalis Test TSA" -days 36500 \
  -config "$work/tsa.cnf" -extensions tsa_ext -out "$work/cert.pem"

openssl cms -data_create -in "$work/binary.bin" -outform DER -out data.p7
openssl cms -data_create -in "$work/text.txt" -outform DER -out data_text.p7
openssl cms -sign -binary -nodetach -in doc.pdf -signer "$work/cert.pem" -inkey "$work/key.pem" \
  -outform DER -out signed_pdf.p7
openssl cms -sign -binary -nodetach -in "$work/text.txt" -signer "$work/cert.pem" \
  -inkey "$work/key.pem" -outform DER -out signed_text.p7
openssl cms -sign -binary -in doc.pdf -signer "$work/cert.pem" -inkey "$work/key.pem" \
  -outform DER -out signed_detached.p7
openssl cms -encrypt -binary -aes128 -in "$work/text.txt" -recip "$work/cert.pem" \
  -keyopt ecdh_kdf_md:sha256 -outform DER -out enveloped.p7
openssl cms -digest_create -in "$work/text.txt" -outform DER -out digested.p7
openssl cms -EncryptedData_encrypt -aes128 -secretkey 000102030405060708090A0B0C0D0E0F \
  -in "$work/text.txt" -outform DER -out encrypted.p7

openssl ts -query -data doc.pdf -sha256 -cert -out "$work/req.tsq"
(cd "$work" && echo 01 > serial &&
  openssl ts -reply -config tsa.cnf -queryfile req.tsq -signer cert.pem -inkey key.pem \
    -token_out -out token.der 2>/dev/null)
cp "$work/token.der" tst_token.der
chmod 644 ./*.p7 ./*.der doc.pdf
