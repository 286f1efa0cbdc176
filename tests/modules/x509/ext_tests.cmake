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
    ${X509EXT_DIR}/xml_writer_test.cpp
  LIBS kro_x509)
target_compile_definitions(x509_ext_test PRIVATE KRO_X509EXT_FIXTURES="${X509EXT_FIXTURES}")

# The extension bodies of every certificate in the system store against
# Python's cryptography (the system Python, which has it), and the fixtures'
# XML through an XML parser.
kro_add_program(x509ext_dump SOURCES ${X509EXT_DIR}/ext_dump.cpp LIBS kro_x509)
add_test(NAME x509ext.store_check
  COMMAND /usr/bin/python3 ${X509EXT_DIR}/ext_store_check.py $<TARGET_FILE:x509ext_dump>
          --fixtures ${X509EXT_FIXTURES}/ext_bodies.der ${X509EXT_FIXTURES}/ext_malformed.der)
set_tests_properties(x509ext.store_check PROPERTIES LABELS unit TIMEOUT 300)
