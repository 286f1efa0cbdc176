#!/usr/bin/env bash
# Seeds of the host's module input target from the certificate and CRL
# fixtures (tests/data/x509, tests/data/crl). The first byte of a seed picks
# the PEM labels (0 certificate, 1 CRL, 2 the first block, 3 private key);
# the rest is the file.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
data="$here/../.."
cert="$data/x509/full_v3"
{ printf '\x00'; cat "$cert.der"; } >"$here/seed_der"
{ printf '\x00'; cat "$cert.b64"; } >"$here/seed_base64"
{ printf '\x00'; cat "$cert.pem"; } >"$here/seed_pem"
# Text lines before the block, as openssl pkcs12 writes them.
{ printf '\x00Bag Attributes\n    localKeyID: 01 02\nsubject=/CN=x\n\n'; cat "$cert.pem"; } \
  >"$here/seed_pem_after_text"
# A list after a certificate: the CRL's label picks the second block.
{ printf '\x01'; cat "$cert.pem" "$data/crl/full.pem"; } >"$here/seed_crl_after_cert"
# No block with the label: from the first block on.
{ printf '\x03'; cat "$cert.pem" "$data/crl/full.pem"; } >"$here/seed_no_label"
# A block whose END line is missing, and one with blanks after its lines.
{ printf '\x00'; head -n 5 "$cert.pem"; } >"$here/seed_pem_cut"
{ printf '\x02'; sed 's/-----$/-----  \r/' "$cert.pem"; } >"$here/seed_pem_blanks"
# Marker lines with more than the marker, a marker in the body, a control
# octet before the block, 00 after an END line without its line end.
{ printf '\x01'; sed '1s/$/ note/' "$data/crl/full.pem"; } >"$here/seed_marker_and_more"
{ printf '\x01'; sed '2i -----END CERTIFICATE-----' "$data/crl/full.pem"; } >"$here/seed_marker_in_body"
{ printf '\x01\x01'; cat "$data/crl/full.pem"; } >"$here/seed_control_before"
{ printf '\x01'; head -c -1 "$data/crl/full.pem"; printf '\0\0'; } >"$here/seed_end_padded"
# The block's body: 00 and another octet on its lines, padding inside a
# line, an empty line after the first; a byte order mark before the block.
{ printf '\x01'; sed '2s/^\(.\)/\1\x00/' "$data/crl/full.pem"; } >"$here/seed_body_octet"
{ printf '\x01'; sed -e '2s/$/=/' -e '3s/^/!/' "$data/crl/full.pem"; } >"$here/seed_body_padding"
{ printf '\x01'; sed '3i\\' "$data/crl/full.pem"; } >"$here/seed_body_empty_line"
{ printf '\x01\xef\xbb\xbf'; cat "$data/crl/full.pem"; } >"$here/seed_byte_order_mark"
# Base64 text: of PEM (with a byte order mark, after text, a chain), of
# Base64, with a padded group
# inside and a blank line between its lines; a body line that opens with
# 254 blanks, as a file and in Base64 of PEM.
{ printf '\x00'; base64 "$cert.pem"; } >"$here/seed_base64_of_pem"
{ printf '\x01'; { printf '\xef\xbb\xbf'; cat "$data/crl/full.pem"; } | base64 -w 0; } \
  >"$here/seed_base64_of_bom_pem"
{ printf '\x00'; cat "$cert.pem" "$cert.pem" | base64; } >"$here/seed_base64_of_pem_chain"
{ printf '\x00'; base64 "$cert.b64"; } >"$here/seed_base64_twice"
{ printf '\x02'; printf 'MAMC\nAA==\nAQU=\n'; } >"$here/seed_base64_padding_inside"
{ printf '\x02'; printf 'MAMC\n\nAQU=\n \n'; } >"$here/seed_base64_blank_between"
blanks="$(printf '%254s' '')"
{ printf '\x01'; sed "3s/^/$blanks/" "$data/crl/full.pem"; } >"$here/seed_body_leading_blanks"
{ printf '\x01'; { printf 'A list\n'; sed -e "3s/^/$blanks/" -e '4i\\' "$data/crl/full.pem"; } |
  base64; } >"$here/seed_base64_of_pem_body_faults"
# Chains: two DER certificates, two PEM blocks, Base64 of a DER chain; and
# a TRUSTED CERTIFICATE block of a certificate and its trust settings.
{ printf '\x00'; cat "$cert.der" "$cert.der"; } >"$here/seed_der_chain"
{ printf '\x00'; cat "$cert.pem" "$cert.pem"; } >"$here/seed_pem_chain"
{ printf '\x00'; cat "$cert.der" "$cert.der" | base64; } >"$here/seed_base64_of_der_chain"
{ printf '\x00'; openssl x509 -inform DER -in "$cert.der" -addtrust serverAuth -trustout; } \
  >"$here/seed_trusted"
# DER that holds a BEGIN line of its item's label followed by 00, which
# openssl takes for the label: a certificate's and a list's, and the
# list's in Base64 text.
{ printf '\x00\x30\x1f\x04\x1d-----BEGIN CERTIFICATE\0x-----'; } >"$here/seed_der_begin_nul"
{ printf '\x01\x30\x23\x04\x21-----BEGIN X509 CRL\0 hidden -----'; } >"$here/seed_der_crl_begin_nul"
{ printf '\x01'; printf '\x30\x23\x04\x21-----BEGIN X509 CRL\0 hidden -----' | base64; } \
  >"$here/seed_base64_crl_begin_nul"
# A line whose quote, backslash and U+202E its message must escape.
printf '\x01\x30\x3a\x04\x38-----BEGIN X509 CRL\0" in its DER; it answers "\\ \xe2\x80\xae-----' \
  >"$here/seed_der_crl_begin_quoted"
