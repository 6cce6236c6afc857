#!/usr/bin/env bash
# Makes the certificates that sign the test packages, once per build tree: a test CA with a
# code-signing certificate, and beside it the ones a package check must refuse: an unrelated
# self-signed signer, a certificate of the CA without code-signing usage, and a signer that names
# the CA as its issuer but was issued by an impostor key. Keys and certificates stay in the build
# tree; nothing here is a secret of a real release.
set -euo pipefail
dir=$1
[ -f "$dir/.ready" ] && exit 0
mkdir -p "$dir"
cd "$dir"
rm -f ./*.key ./*.pem ./*.der ./*.csr
cat > ext.cnf <<'X'
[signer]
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
[wrong]
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
[forged]
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
X
days=7300
ca_subject="/CN=Lumbrel Test Root CA/O=NorVane Test"
signer_subject="/CN=Lumbrel Test Code Signer/O=NorVane Test"
for k in ca signer other wrong impostor forged; do
  openssl genrsa -out $k.key 2048 2>/dev/null
done
openssl req -x509 -new -key ca.key -subj "$ca_subject" -days $days -set_serial 1 \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out ca.pem
openssl req -new -key signer.key -subj "$signer_subject" -out signer.csr
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -set_serial 2 -days $days \
  -extfile ext.cnf -extensions signer -out signer.pem 2>/dev/null
openssl req -new -key wrong.key -subj "/CN=Lumbrel Test Server/O=NorVane Test" -out wrong.csr
openssl x509 -req -in wrong.csr -CA ca.pem -CAkey ca.key -set_serial 3 -days $days \
  -extfile ext.cnf -extensions wrong -out wrong-leaf.pem 2>/dev/null
openssl req -x509 -new -key other.key -subj "/CN=Unrelated Code Signer/O=Elsewhere" -days $days -set_serial 4 \
  -addext "basicConstraints=critical,CA:FALSE" -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=codeSigning" -out other.pem
openssl req -x509 -new -key impostor.key -subj "$ca_subject" -days $days -set_serial 1 \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out impostor.pem
openssl req -new -key forged.key -subj "$signer_subject" -out forged.csr
openssl x509 -req -in forged.csr -CA impostor.pem -CAkey impostor.key -set_serial 2 -days $days \
  -extfile ext.cnf -extensions forged -out forged-leaf.pem 2>/dev/null
# What each signature carries: the signer and the CA (never the impostor).
cat signer.pem ca.pem > signer-chain.pem
cat wrong-leaf.pem ca.pem > wrong.pem
cat forged-leaf.pem ca.pem > forged.pem
for c in ca signer other; do openssl x509 -in $c.pem -outform DER -out $c.der; done
rm -f ./*.csr
touch .ready
