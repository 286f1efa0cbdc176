# Names, public keys and extension bodies of the certificate decoder, added
# to kro_x509 (modules/x509/CMakeLists.txt includes this file after creating
# the library).
set(KRO_X509_EXT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/names/xml_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names/xml_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names/name_xml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names/name_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spki/spki_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spki/ec_params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spki/named_curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spki/spki_xml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extensions/ext_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extensions/ext_xml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extensions/key_ext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extensions/name_ext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extensions/policy_ext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extensions/qualified_ext.cpp)

target_sources(kro_x509 PRIVATE ${KRO_X509_EXT_SOURCES})
