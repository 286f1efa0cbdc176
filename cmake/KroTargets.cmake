# Helpers for the deliverables and programs of the build.
#
# Every shared library exports exactly the names it declares (a linker version
# script), and every program exports only the data and natives it declares.
# The declared lists go into exports.manifest, which a test compares with the
# dynamic symbol table of each file.

define_property(GLOBAL PROPERTY KRO_EXPORT_MANIFEST
  BRIEF_DOCS "target file and declared exports of every module and program"
  FULL_DOCS "Lines of the form <target>|<name> <name> ...")

function(_kro_register_exports target)
  set(names ${ARGN})
  list(JOIN names " " joined)
  set_property(GLOBAL APPEND PROPERTY KRO_EXPORT_MANIFEST "${target}|${joined}")
endfunction()

# kro_layer(<target> <folder or header>...)
# The headers a library offers: each folder or header (named from the
# repository root) appears under a view directory of the target's own, so
# includes keep their repository-root form ("kernel/asn1/aobj.h") while a
# target sees only its own headers and those of the libraries it links.
# Where one folder holds the headers of several libraries, each names its own
# headers instead of the folder (kernel/asn1/oid_text.h for the OID text
# code), so a library that links one of them does not see the others.
# Including a header that no view of the target offers is a compile error
# ("No such file"). The view is made anew at each configure run.
function(kro_layer target)
  set(view "${CMAKE_BINARY_DIR}/layers/${target}")
  get_property(made GLOBAL PROPERTY "KRO_LAYER_VIEW_${target}")
  if(NOT made)
    # Holds only directories and symbolic links, which the removal does not follow.
    file(REMOVE_RECURSE "${view}")
    set_property(GLOBAL PROPERTY "KRO_LAYER_VIEW_${target}" TRUE)
  endif()
  foreach(entry IN LISTS ARGN)
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/${entry}")
      message(FATAL_ERROR "kro_layer(${target}): no folder or header ${entry}")
    endif()
    if(EXISTS "${view}/${entry}")
      if(IS_DIRECTORY "${view}/${entry}" AND NOT IS_SYMLINK "${view}/${entry}")
        message(FATAL_ERROR "kro_layer(${target}): ${entry} given whole after headers in it")
      endif()
      continue()  # already offered through its folder
    endif()
    get_filename_component(parent "${view}/${entry}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${entry}" "${view}/${entry}" SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${view}")
  else()
    target_include_directories(${target} PUBLIC "${view}")
  endif()
endfunction()

# kro_add_module(<target> OUTPUT_NAME <file name without suffix> [SUFFIX .so]
#                SOURCES ... [DECODER_PREFIX <prefix>] [EXPORTS ...] [LIBS ...])
# A decoder module names its contract's export prefix (DecCert_): its exports
# are then the prefix followed by GetFormat, GetProvider, Init and InitFacet.
function(kro_add_module target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;SUFFIX;DECODER_PREFIX" "SOURCES;EXPORTS;LIBS" ${ARGN})
  if(ARG_DECODER_PREFIX)
    foreach(suffix GetFormat GetProvider Init InitFacet)
      list(APPEND ARG_EXPORTS "${ARG_DECODER_PREFIX}${suffix}")
    endforeach()
  endif()
  if(NOT ARG_SUFFIX)
    set(ARG_SUFFIX ".so")
  endif()
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${target})
  endif()
  add_library(${target} MODULE ${ARG_SOURCES} $<TARGET_OBJECTS:kro_module_entry>)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "${ARG_SUFFIX}" OUTPUT_NAME "${ARG_OUTPUT_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/modules")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
  set(body "")
  foreach(name IN LISTS ARG_EXPORTS)
    string(APPEND body "    ${name};\n")
  endforeach()
  # Written only when its text changes, so a new configure relinks nothing.
  file(CONFIGURE OUTPUT "${script}" CONTENT "{\n  global:\n${body}  local: *;\n};\n" @ONLY)
  target_link_options(${target} PRIVATE "-Wl,--version-script=${script}")
  if(NOT KRO_SANITIZE)
    target_link_options(${target} PRIVATE "-Wl,--no-undefined")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} kro_runtime)
  _kro_register_exports(${target} ${ARG_EXPORTS})
  # Shipped modules go into the installed program directory under their file
  # names; the tests' own modules do not.
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
  if(NOT in_tests EQUAL 0)
    install(TARGETS ${target} LIBRARY DESTINATION .)
  endif()
endfunction()

# kro_add_program(<target> SOURCES ... [EXPORTS ...] [LIBS ...] [OWNS_THREAD_ROOT])
# A program that owns the thread registry defines and exports `__thrRoot`.
function(kro_add_program target)
  cmake_parse_arguments(ARG "OWNS_THREAD_ROOT" "" "SOURCES;EXPORTS;LIBS" ${ARGN})
  set(exports ${ARG_EXPORTS})
  set(sources ${ARG_SOURCES})
  if(ARG_OWNS_THREAD_ROOT)
    list(APPEND sources $<TARGET_OBJECTS:kro_exported_thread_root>)
    list(APPEND exports __thrRoot)
  endif()
  add_executable(${target} ${sources})
  foreach(name IN LISTS exports)
    target_link_options(${target} PRIVATE "-Wl,--export-dynamic-symbol=${name}")
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  _kro_register_exports(${target} ${exports})
endfunction()

function(kro_write_export_manifest)
  get_property(entries GLOBAL PROPERTY KRO_EXPORT_MANIFEST)
  set(content "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 target)
    list(LENGTH parts n)
    set(names "")
    if(n GREATER 1)
      list(GET parts 1 names)
    endif()
    string(APPEND content "$<TARGET_FILE:${target}>\t${names}\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/exports.manifest" CONTENT "${content}")
endfunction()
