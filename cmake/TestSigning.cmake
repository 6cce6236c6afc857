# Signing for tests: certificates made once per build tree by cmake/test-signing.sh (never kept
# in the source tree), and a function that signs a program with one of them.
#   QV_TEST_SIGNING_DIR      the certificates and keys
#   QV_TEST_SIGNER_PIN       SHA-256 of the test CA's certificate: the "install.UpdateSigner" of tests
#   QV_TEST_SIGNER_LEAF_PIN  SHA-256 of the code-signing certificate itself (a pin may name it too)
#   QV_TEST_OTHER_PIN        SHA-256 of the unrelated signer's certificate
#   TestSigning.h            the three as wide strings (QV_TEST_SIGNING_DIR is on the tests' include path)
#   qv_sign(OUTPUT <file> INPUT <file> SIGNER <name> [DEPENDS ...])
#     signer  the code-signing certificate of the test CA, the CA in the signature
#     other   an unrelated self-signed code-signing certificate
#     wrong   a certificate of the test CA without code-signing usage
#     forged  a code signer naming the test CA as issuer, issued by another key, the CA in the signature
find_program(QV_OPENSSL openssl REQUIRED)
find_program(QV_OSSLSIGNCODE osslsigncode REQUIRED)
set(QV_TEST_SIGNING_DIR ${CMAKE_BINARY_DIR}/testsign)
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/cmake/test-signing.sh ${QV_TEST_SIGNING_DIR}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the test certificates failed (openssl is needed): ${err}")
endif()
file(SHA256 ${QV_TEST_SIGNING_DIR}/ca.der QV_TEST_SIGNER_PIN)
file(SHA256 ${QV_TEST_SIGNING_DIR}/signer.der QV_TEST_SIGNER_LEAF_PIN)
file(SHA256 ${QV_TEST_SIGNING_DIR}/other.der QV_TEST_OTHER_PIN)
file(CONFIGURE OUTPUT ${QV_TEST_SIGNING_DIR}/TestSigning.h CONTENT "#pragma once
// Made by the build: the SHA-256 digests of the test certificates.
#define QV_TEST_SIGNER_PIN L\"@QV_TEST_SIGNER_PIN@\"
#define QV_TEST_SIGNER_LEAF_PIN L\"@QV_TEST_SIGNER_LEAF_PIN@\"
#define QV_TEST_OTHER_PIN L\"@QV_TEST_OTHER_PIN@\"
")

function(qv_sign)
  cmake_parse_arguments(S "" "OUTPUT;INPUT;SIGNER" "DEPENDS" ${ARGN})
  set(dir ${QV_TEST_SIGNING_DIR})
  if(S_SIGNER STREQUAL "signer")
    set(certs ${dir}/signer-chain.pem)
  elseif(S_SIGNER MATCHES "^(other|wrong|forged)$")
    set(certs ${dir}/${S_SIGNER}.pem)
  else()
    message(FATAL_ERROR "qv_sign: unknown signer '${S_SIGNER}'")
  endif()
  add_custom_command(OUTPUT ${S_OUTPUT}
                     COMMAND ${CMAKE_SOURCE_DIR}/cmake/sign.sh ${certs} ${dir}/${S_SIGNER}.key ${S_INPUT} ${S_OUTPUT}
                     DEPENDS ${S_INPUT} ${S_DEPENDS} ${CMAKE_SOURCE_DIR}/cmake/sign.sh
                     COMMENT "Signing ${S_OUTPUT} (${S_SIGNER})" VERBATIM)
endfunction()
