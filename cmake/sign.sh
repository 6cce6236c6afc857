#!/usr/bin/env bash
# Signs a Windows program with a test certificate: sign.sh <certificates> <key> <in> <out>.
set -euo pipefail
rm -f "$4" "$4.tmp"
osslsigncode sign -certs "$1" -key "$2" -h sha256 -n "Lumbrel" -in "$3" -out "$4.tmp" >/dev/null
mv "$4.tmp" "$4"
