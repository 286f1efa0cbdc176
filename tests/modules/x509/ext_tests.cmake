# Tests of the names, public keys and extension bodies of the certificate
# decoder (modules/x509/names, spki, extensions). Included from the X.509
# tests' CMakeLists.txt.
include_guard(GLOBAL)

set(X509EXT_FIXTURES ${CMAKE_SOURCE_DIR}/tests/data/x509ext)
set(X509EXT_DIR ${CMAKE_CURRENT_LIST_DIR})

kro_add_gtest(x509_ext_test
  SOURCES
    ${X509EXT_DIR}/ext_support.cpp
    ${X509EXT_DIR}/names_test.cpp
    ${X509EXT_DIR}/spki_test.cpp
    ${X509EXT_DIR}/ext_bodies_test.cpp
  LIBS kro_x509)
target_compile_definitions(x509_ext_test PRIVATE KRO_X509EXT_FIXTURES="${X509EXT_FIXTURES}")
