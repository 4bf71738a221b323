# Project-wide settings and the helpers every component uses.
set(ORVEL_THIRD_PARTY ${CMAKE_SOURCE_DIR}/third_party)
set(ORVEL_SCRIPTS ${CMAKE_SOURCE_DIR}/scripts)
set(ORVEL_WINEPREFIX ${CMAKE_SOURCE_DIR}/build/wineprefix CACHE PATH "Wine prefix for the tests")
# Tests that run again with the ANSI code page set to UTF-8 do so in a prefix of their own.
set(ORVEL_WINEPREFIX_UTF8 ${CMAKE_SOURCE_DIR}/build/wineprefix-utf8)
set(ORVEL_SANITIZE "" CACHE STRING "Sanitizers for the native build, e.g. address,undefined")

if((CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64" OR NOT WIN32) AND NOT ORVEL_MSVC_ABI)
  # GoogleTest programs of this build can execute on this machine (the MSVC-ABI build
  # has none: its modules are tested from script).
  set(ORVEL_RUNS_HERE ON)
else()
  set(ORVEL_RUNS_HERE OFF)
endif()

# The updater ships as a 32-bit program: a folder that calls this runs its tests on the i686
# build as well, under the 32-bit Wine (scripts/wine-run picks it for PE32 programs).
macro(orvel_tests_run_on_i686)
  if(WIN32 AND CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(ORVEL_RUNS_HERE ON)
  endif()
endmacro()

if(WIN32)
  # Windows programs run under Wine; the runner prints their output and returns their exit code.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVEL_SCRIPTS}/wine-run --prefix ${ORVEL_WINEPREFIX})
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
endif()

if(ORVEL_SANITIZE)
  add_compile_options(-fsanitize=${ORVEL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ORVEL_SANITIZE})
endif()

# GoogleTest from Debian's source package, built with this build's compiler and flags
# (not in the MSVC-ABI build, which has no C++ library to build it with).
if(NOT ORVEL_MSVC_ABI)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# Windows system libraries by name; the MSVC-ABI build takes MinGW-w64's import libraries
# by path, since its linker looks for <name>.lib.
function(orvel_windows_libraries target scope)
  foreach(name ${ARGN})
    if(ORVEL_MSVC_ABI)
      target_link_libraries(${target} ${scope} ${ORVEL_MINGW_LIBS}/lib${name}.a)
    else()
      target_link_libraries(${target} ${scope} ${name})
    endif()
  endforeach()
endfunction()

# Warnings are errors in our own code.
function(orvel_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A GoogleTest executable registered as one CTest test (run under Wine on Windows builds).
# The test program `name` once more with the ANSI code page set to UTF-8 (65001), which the
# program reads from ORVEL_ANSI_CODE_PAGE.
function(orvel_gtest_utf8 name)
  add_test(NAME ${name}_utf8
    COMMAND ${CMAKE_COMMAND} -E env ORVEL_ANSI_CODE_PAGE=65001
            ${ORVEL_SCRIPTS}/wine-run --utf8 --prefix ${ORVEL_WINEPREFIX_UTF8}
            $<TARGET_FILE:${name}> --gtest_brief=1)
endfunction()

function(orvel_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  orvel_strict(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  if(ORVEL_RUNS_HERE)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
endfunction()

# A libFuzzer target over a parser of outside input, run briefly as a test in the fuzz
# preset from the seed files in its corpus folder.
option(ORVEL_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(ORVEL_FUZZ)
  # Every library of the fuzz build carries the fuzzer's coverage, so that a target is
  # guided by the parser it drives, not only by its own entry function.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
function(orvel_fuzz_target name)
  if(NOT ORVEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  orvel_strict(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            ${ORVEL_SCRIPTS}/fuzz-run $<TARGET_FILE:${name}> ${ARG_CORPUS} ${work})
endfunction()
