# Compiler settings shared by every target.

# Release keeps its assertions: the engine's internal checks stay on in every build.
foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
  string(REPLACE "-DNDEBUG" "" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
  string(REPLACE "-DNDEBUG" "" CMAKE_C_FLAGS_${config} "${CMAKE_C_FLAGS_${config}}")
endforeach()

# Exact bytes depend on float evaluation order: no fused multiply-add contraction,
# no fast-math and no host-specific instruction sets.
add_compile_options(-ffp-contract=off)

# Qt's keyword macros clash with TBB's headers.
add_compile_definitions(QT_NO_KEYWORDS)

# The fuzz build: every object carries libFuzzer's coverage, so that one build serves the tests
# and the fuzz targets, which link the libraries the tests use.
if(LUMATEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LUMATEL_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(LUMATEL_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(LUMATEL_SANITIZE)
  set(LUMATEL_SANITIZER_FLAGS
      -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  # Line tables are all a report's stack needs for its files and lines; full debug information
  # took a tenth of the build's time.
  add_compile_options(${LUMATEL_SANITIZER_FLAGS} -O1 -gline-tables-only)
  add_link_options(${LUMATEL_SANITIZER_FLAGS})
endif()

# Warnings as errors for our own code only (third-party headers come in as SYSTEM).
set(LUMATEL_WARNINGS -Wall -Wextra -Werror)
