# quor_import_library(NAME TARGET VAR HEADER NAMES <library names...> [HINTS <find options...>]):
# finds HEADER and the library into the cache variables VAR_INCLUDE_DIR and VAR_LIBRARY
# (under include/ and lib/ of the search paths, or where HINTS says), stops the configure
# with a pointer to scripts/setup when either is missing, and makes TARGET the imported
# library.
function(quor_import_library name target var header)
  cmake_parse_arguments(arg "" "" "NAMES;HINTS" ${ARGN})
  find_path(${var}_INCLUDE_DIR ${header} PATH_SUFFIXES include ${arg_HINTS})
  find_library(${var}_LIBRARY NAMES ${arg_NAMES} PATH_SUFFIXES lib ${arg_HINTS})
  if(NOT ${var}_INCLUDE_DIR OR NOT ${var}_LIBRARY)
    message(FATAL_ERROR "${name} not found (${${var}_LIBRARY}, ${${var}_INCLUDE_DIR}): run scripts/setup")
  endif()
  add_library(${target} UNKNOWN IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${${var}_LIBRARY}
                                             INTERFACE_INCLUDE_DIRECTORIES ${${var}_INCLUDE_DIR})
  message(STATUS "${name}: ${${var}_LIBRARY}")
endfunction()
