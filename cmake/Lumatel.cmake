# lumatel_subsystem(): the library of one subsystem folder (engine/core -> engine_core).
#
#   lumatel_subsystem(DEPS <libraries it may use> [TEST_DEPS <extra libraries of its tests>] [QT]
#                     [SEPARATE_TESTS])
#
# Sources are the folder's own .cpp files (but main.cpp, an executable's entry); tests are tests/*.cpp, built into <name>_tests and
# registered with CTest in shards so that a large suite still runs on every core. QT turns on
# moc for folders with QObject classes. With LUMATEL_FUZZ, fuzz/CMakeLists.txt adds the folder's
# libFuzzer targets.
function(lumatel_subsystem)
  cmake_parse_arguments(ARG "QT;SEPARATE_TESTS" "" "DEPS;TEST_DEPS" ${ARGN})
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  get_filename_component(parent "${CMAKE_CURRENT_SOURCE_DIR}" DIRECTORY)
  get_filename_component(layer "${parent}" NAME)
  set(name "${layer}_${folder}")

  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")  # an executable's entry, built by the folder itself
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${LUMATEL_WARNINGS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  set_property(GLOBAL APPEND PROPERTY LUMATEL_LIBRARIES ${name})
  lumatel_precompile_shared_headers(${name} DEPS ${ARG_DEPS})

  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h")
  if(test_sources)
    if(ARG_SEPARATE_TESTS)
      set(separate SEPARATE)
    else()
      unset(separate)
    endif()
    lumatel_test_binary(${name}_tests SOURCES ${test_sources} DEPS ${name} ${ARG_TEST_DEPS}
                        HEADER_DEPS ${ARG_DEPS} ${ARG_TEST_DEPS} ${separate})
  endif()
  if(LUMATEL_FUZZ AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/CMakeLists.txt")
    add_subdirectory(fuzz)
  endif()
endfunction()

# lumatel_precompile_shared_headers(<target> [TEST] DEPS <the target's libraries>)
#
# Most of a first build's time went to parsing the same system headers in every source: each
# target parses them once, in both builds, as a precompiled header: the standard library,
# JSON, the most used headers of the widest Qt module among DEPS (not the whole module, whose
# precompiled form took twice the time and disk for no more gain), GoogleTest for a TEST. The
# price is that a source missing one of these includes still compiles.
set(LUMATEL_SHARED_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring>
    <filesystem> <functional> <limits> <map> <memory> <optional> <set> <span> <string>
    <string_view> <unordered_map> <utility> <variant> <vector> <nlohmann/json.hpp>)
set(LUMATEL_SHARED_Core_HEADERS <QObject> <QString>)
set(LUMATEL_SHARED_Gui_HEADERS ${LUMATEL_SHARED_Core_HEADERS} <QImage> <QPainter>)
set(LUMATEL_SHARED_Widgets_HEADERS ${LUMATEL_SHARED_Gui_HEADERS} <QWidget> <QApplication>)
function(lumatel_precompile_shared_headers target)
  cmake_parse_arguments(ARG "TEST" "" "DEPS" ${ARGN})
  set(headers ${LUMATEL_SHARED_HEADERS})
  foreach(module Widgets Gui Core)
    if("Qt6::${module}" IN_LIST ARG_DEPS)
      list(APPEND headers ${LUMATEL_SHARED_${module}_HEADERS})
      break()
    endif()
  endforeach()
  if(ARG_TEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # A source with options or definitions of its own (set once the folder has made the target)
  # cannot take the target's precompiled header.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL lumatel_skip_shared_headers ${target})")
endfunction()

function(lumatel_skip_shared_headers target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_source_file_property(options "${source}" COMPILE_OPTIONS)
    get_source_file_property(definitions "${source}" COMPILE_DEFINITIONS)
    if(options OR definitions)
      set_source_files_properties("${source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# lumatel_test_binary(<target> SOURCES ... DEPS ... [HEADER_DEPS ...] [SHARDS n] [SEPARATE])
#
# HEADER_DEPS are the libraries whose Qt module the sources' precompiled header takes (by
# default DEPS): the tests of a library without widgets do not parse them. The sources build
# four to a unit (see below), or each alone with SEPARATE, for suites whose files define
# helpers of the same names.
function(lumatel_test_binary target)
  cmake_parse_arguments(ARG "SEPARATE" "SHARDS" "SOURCES;DEPS;HEADER_DEPS" ${ARGN})
  if(NOT ARG_HEADER_DEPS)
    set(ARG_HEADER_DEPS ${ARG_DEPS})
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 4)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} lumatel_testsupport)
  target_compile_options(${target} PRIVATE ${LUMATEL_WARNINGS})
  # In the Release build the tests' own sources are built without optimisation: what they test
  # is the libraries, built as the build type says, while their own code is mostly
  # GoogleTest's and JSON's templates, whose optimisation took a third of a first build and
  # saved the tests little. Under the sanitizers unoptimised tests ran three times as long.
  if(NOT LUMATEL_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # The test sources build four to a unit: each instantiated GoogleTest's and JSON's templates
  # again, which cost more than their own code.
  if(NOT ARG_SEPARATE)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
  endif()
  # The fuzzer's coverage serves the fuzz targets, which link the libraries, not the tests.
  if(LUMATEL_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  lumatel_precompile_shared_headers(${target} TEST DEPS ${ARG_HEADER_DEPS})
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${target}.${shard} COMMAND ${target})
    set_tests_properties(${target}.${shard} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard};QT_QPA_PLATFORM=offscreen"
      TIMEOUT 900)
  endforeach()
endfunction()

# lumatel_fuzz_target(<target> SOURCES ... DEPS ... [OPTIONS libFuzzer options...] [SEEDS folders...])
#
# A libFuzzer target (LUMATEL_FUZZ builds only), built into <build>/fuzz/<target>. Its libraries
# are the project's own, which that build compiles with the fuzzer's coverage and the
# sanitizers, so every library below the target is instrumented. <build>/fuzz/<target>.run holds
# what scripts/fuzz.sh starts it with, one argument a line: the OPTIONS, then the SEEDS folders.
function(lumatel_fuzz_target target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;OPTIONS;SEEDS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_compile_options(${target} PRIVATE ${LUMATEL_WARNINGS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/fuzz")
  list(JOIN ARG_OPTIONS "\n" options)
  list(JOIN ARG_SEEDS "\n" seeds)
  file(WRITE "${PROJECT_BINARY_DIR}/fuzz/${target}.run" "${options}\n${seeds}\n")
  set_property(GLOBAL APPEND PROPERTY LUMATEL_FUZZ_TARGETS ${target})
endfunction()
