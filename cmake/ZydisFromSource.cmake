# Zydis's decoder compiled into the programs (on Windows, which Debian has no Zydis build
# for, and on Linux, where a shared library would be loaded at every start) from the
# orig tarball of Debian's zydis source package, which
# scripts/fetch-zydis-source.sh keeps in .cache/zydis-source. The formatter and the
# encoder are left out: the signature maker only decodes. Zycore, which the decoder uses
# through plain C headers only, comes from the build machine's libzycore-dev.
# Defines Zydis::Zydis when the tarball and the headers are there; otherwise says why.
set(WIB2_ZYDIS_SOURCE_CACHE ${PROJECT_SOURCE_DIR}/.cache/zydis-source
    CACHE PATH "Folder holding Debian's zydis_*.orig.tar.gz")
find_path(WIB2_ZYCORE_INCLUDE_DIR Zycore/Zycore.h PATHS /usr/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

file(GLOB _wib2_zydis_tarballs ${WIB2_ZYDIS_SOURCE_CACHE}/zydis_*.orig.tar.gz)
if(NOT _wib2_zydis_tarballs)
  message(STATUS "No Zydis source in ${WIB2_ZYDIS_SOURCE_CACHE} (scripts/fetch-zydis-source.sh)")
  return()
endif()
if(NOT WIB2_ZYCORE_INCLUDE_DIR)
  message(STATUS "No Zycore headers (Debian's libzycore-dev) for the Zydis source build")
  return()
endif()
list(SORT _wib2_zydis_tarballs COMPARE NATURAL)
list(POP_BACK _wib2_zydis_tarballs _wib2_zydis_tarball)

# Unpacked once per tarball. The Zycore headers are copied beside it: the build
# machine's /usr/include must not reach the cross compiler.
set(_wib2_zydis_dir ${CMAKE_BINARY_DIR}/zydis-source)
set(_wib2_zydis_stamp ${_wib2_zydis_dir}/unpacked-from.txt)
set(_wib2_zydis_unpacked "")
if(EXISTS ${_wib2_zydis_stamp})
  file(READ ${_wib2_zydis_stamp} _wib2_zydis_unpacked)
endif()
if(NOT _wib2_zydis_unpacked STREQUAL _wib2_zydis_tarball)
  file(REMOVE_RECURSE ${_wib2_zydis_dir})
  file(ARCHIVE_EXTRACT INPUT ${_wib2_zydis_tarball} DESTINATION ${_wib2_zydis_dir}/src)
  file(COPY ${WIB2_ZYCORE_INCLUDE_DIR}/Zycore DESTINATION ${_wib2_zydis_dir}/zycore-include)
  file(WRITE ${_wib2_zydis_stamp} ${_wib2_zydis_tarball})
endif()
file(GLOB _wib2_zydis_root LIST_DIRECTORIES true ${_wib2_zydis_dir}/src/*)

# Both are MIT licensed: their notices go with every copy of the programs, as Debian's
# copyright files give them (Zydis's own LICENSE where libzydis-dev is missing). The
# headers carry Zycore's notice too, should Debian's copyright file be missing.
set(_wib2_zydis_notices ${_wib2_zydis_dir}/notices/LICENSE-Zydis.txt)
if(EXISTS ${WIB2_ZYCORE_INCLUDE_DIR}/../share/doc/libzydis-dev/copyright)
  configure_file(${WIB2_ZYCORE_INCLUDE_DIR}/../share/doc/libzydis-dev/copyright
                 ${_wib2_zydis_notices} COPYONLY)
else()
  configure_file(${_wib2_zydis_root}/LICENSE ${_wib2_zydis_notices} COPYONLY)
endif()
if(EXISTS ${WIB2_ZYCORE_INCLUDE_DIR}/../share/doc/libzycore-dev/copyright)
  configure_file(${WIB2_ZYCORE_INCLUDE_DIR}/../share/doc/libzycore-dev/copyright
                 ${_wib2_zydis_dir}/notices/LICENSE-Zycore.txt COPYONLY)
  list(APPEND _wib2_zydis_notices ${_wib2_zydis_dir}/notices/LICENSE-Zycore.txt)
endif()
if(NOT EXISTS ${_wib2_zydis_root}/src/Decoder.c)
  message(FATAL_ERROR "${_wib2_zydis_tarball} does not hold Zydis's decoder")
endif()
message(STATUS "Zydis decoder from ${_wib2_zydis_tarball}")

add_library(wib2zydis STATIC
  ${_wib2_zydis_root}/src/Decoder.c
  ${_wib2_zydis_root}/src/DecoderData.c
  ${_wib2_zydis_root}/src/MetaInfo.c
  ${_wib2_zydis_root}/src/Mnemonic.c
  ${_wib2_zydis_root}/src/Register.c
  ${_wib2_zydis_root}/src/Segment.c
  ${_wib2_zydis_root}/src/SharedData.c
  ${_wib2_zydis_root}/src/String.c
  ${_wib2_zydis_root}/src/Utils.c
  ${_wib2_zydis_root}/src/Zydis.c
)
set_target_properties(wib2zydis PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
target_include_directories(wib2zydis SYSTEM
  PUBLIC ${_wib2_zydis_root}/include ${_wib2_zydis_dir}/zycore-include
  PRIVATE ${_wib2_zydis_root}/src)
target_compile_definitions(wib2zydis
  PUBLIC ZYDIS_STATIC_BUILD ZYCORE_STATIC_BUILD ZYDIS_DISABLE_FORMATTER ZYDIS_DISABLE_ENCODER)
# Someone else's code: its warnings are not ours to fix, and like Debian's own build of it
# it is not instrumented (the sanitizer and fuzzing builds' options are for C++ compilers).
set_property(TARGET wib2zydis PROPERTY COMPILE_OPTIONS -w)
# The licence texts that the Windows packages ship beside the programs.
set_target_properties(wib2zydis PROPERTIES WIB2_NOTICE_FILES "${_wib2_zydis_notices}")
add_library(Zydis::Zydis ALIAS wib2zydis)
