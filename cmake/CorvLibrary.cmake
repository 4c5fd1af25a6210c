# corv_library(NAME SOURCES... DEPS ...): one static library of one folder (or
# part of a folder), with the repository root on its include path so that
# headers are named by folder, e.g. #include "platform/filesystem.h" (and
# the generated platform/version.h).
# A folder without sources yet becomes an interface library.
function(corv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    if(ARG_DEPS)
      target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    if(ARG_DEPS)
      target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
  endif()
endfunction()

# corv_glob(VAR folder): the .cpp files of one folder, picked up on every build.
function(corv_glob var folder)
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*.cpp)
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# platform/version.h (CORV_VERSION) in the build folder, from the version of
# the project that includes this file (the desktop build's and the web page's).
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/platform/version.h @ONLY)
