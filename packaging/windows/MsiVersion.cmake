# The version Windows Installer sees. It compares only the first three parts of a
# product version, so releases that differ in the fourth part alone would install
# beside each other: the fourth part is folded into the third, PATCH * 1000 + TWEAK
# (2.0.0.2 is 2.0.2, 2.0.1.0 is 2.0.1000), so that every release upgrades the ones
# before it and an older one is refused.
#   include(MsiVersion.cmake) and wib2_msi_version(VERSION OUT_VARIABLE), or
#   cmake -DVERSION=2.0.0.3 -P MsiVersion.cmake, which prints it.
function(wib2_msi_version version out)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)(\\.([0-9]+))?(\\.([0-9]+))?$")
    message(FATAL_ERROR "not a version: ${version}")
  endif()
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  set(patch 0)
  set(tweak 0)
  if(CMAKE_MATCH_4)
    set(patch ${CMAKE_MATCH_4})
  endif()
  if(CMAKE_MATCH_6)
    set(tweak ${CMAKE_MATCH_6})
  endif()
  math(EXPR build "${patch} * 1000 + ${tweak}")
  if(major GREATER 255 OR minor GREATER 255 OR tweak GREATER 999 OR build GREATER 65535)
    message(FATAL_ERROR "${version} has no Windows Installer version: the first two parts "
                        "go up to 255, the fourth to 999 and PATCH * 1000 + TWEAK to 65535")
  endif()
  set(${out} ${major}.${minor}.${build} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED VERSION)
  wib2_msi_version(${VERSION} msi_version)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${msi_version})
endif()
