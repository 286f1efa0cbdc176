#!/bin/sh
# kro-host tsp-request FILE against openssl ts -query -data FILE -sha256
# -no_nonce: the same bytes.   compare_with_openssl.sh KRO_HOST FILE
set -e
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$1" tsp-request "$2" > "$dir/ours.tsq"
openssl ts -query -data "$2" -sha256 -no_nonce -out "$dir/openssl.tsq" 2>/dev/null
cmp "$dir/ours.tsq" "$dir/openssl.tsq"
echo identical
