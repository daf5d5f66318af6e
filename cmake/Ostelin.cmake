# Build helpers shared by every area.
#
# The engine's arithmetic is single precision, step by step: fused multiply-add
# contraction and fast-math would change its results, so both are off
# everywhere. The "Ci" build type is the checking build the tests run in.

# Line tables only (-g1): a sanitizer report still names function, file and
# line for every frame, and the compiler writes a fraction of the debug data.
set(CMAKE_C_FLAGS_CI "-O1 -g1" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_CI "-O1 -g1" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_CI "" CACHE STRING "" FORCE)

# lld links the large test programs several times faster than the default
# linker and picks archive members as it does (mold does not: it pulls both a
# test's fake device and the real one); any build uses it when installed.
find_program(OSTELIN_LLD ld.lld)
if(OSTELIN_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The compiler cache, when installed, serves a second build or a second clone:
# paths under the source folder are hashed relative to it, and the working
# folder is left out of the hash, so two clones share their results.
option(OSTELIN_CCACHE "Compile through ccache when it is installed" ON)
find_program(OSTELIN_CCACHE_PROGRAM ccache)
if(OSTELIN_CCACHE AND OSTELIN_CCACHE_PROGRAM)
  # The test programs compile with a precompiled header, which the cache takes
  # only with these sloppiness settings.
  set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${OSTELIN_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra -Wno-unused-parameter)
# The game's heap replaces the sized forms of operator delete too; g++ calls
# them by default, clang 14 only when asked.
add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,Clang>:-fsized-deallocation>)

# The release program keeps only the code and data something reaches: each function and object
# in a section of its own, and the linker drops the sections nothing refers to (the engine's
# and the stand-ins' unused entry points).
add_compile_options($<$<CONFIG:Release>:-ffunction-sections> $<$<CONFIG:Release>:-fdata-sections>)
add_link_options($<$<CONFIG:Release>:LINKER:--gc-sections,-O1>)

# The checking build stays warning-free: there every warning stops the build.
if(OSTELIN_WERROR)
  add_compile_options(-Werror)
endif()

if(OSTELIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# libFuzzer needs coverage of the libraries under test, not only of the target.
if(OSTELIN_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# ostelin_library(<name> DIRS <dirs>... [DEPS <targets>...])
# A static library of every .c/.cpp file directly in each of <dirs> (paths
# relative to the calling CMakeLists.txt); those folders are its public include
# directories. DEPS are the libraries it may call.
function(ostelin_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;EXTRA_SOURCES" ${ARGN})
  set(srcs)
  set(incs)
  foreach(d ${ARG_DIRS})
    get_filename_component(abs ${d} ABSOLUTE)
    file(GLOB s CONFIGURE_DEPENDS ${abs}/*.c ${abs}/*.cpp)
    list(APPEND srcs ${s})
    list(APPEND incs ${abs})
  endforeach()
  add_library(${name} STATIC ${srcs} ${ARG_EXTRA_SOURCES})
  target_include_directories(${name} PUBLIC ${incs})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# The test programs' own sources: the code under test keeps the build's
# optimisation, but a test file is mostly expanded GoogleTest macros, and
# optimising those under both sanitizers costs several times what it saves when
# the program runs. Both sanitizers and every warning stay on.
#
# Every test program takes GoogleTest's headers from one precompiled header,
# built once by ostelin_test_pch: compiled under both sanitizers, each program's
# own copy cost several seconds of processor time. clang takes a precompiled
# header only when built with the same language settings (optimisation level,
# sanitizers) as the file using it, so the owner is compiled with exactly the
# test files' options; defines and include folders a program adds do not touch
# GoogleTest's headers.
function(_ostelin_test_compile_options name)
  if(NOT TARGET ostelin_test_pch)
    set(src ${PROJECT_BINARY_DIR}/ostelin_test_pch.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "// Owner of the test programs' shared precompiled header.\n")
    add_library(ostelin_test_pch STATIC ${src})
    target_link_libraries(ostelin_test_pch PRIVATE GTest::gmock GTest::gtest)
    target_compile_options(ostelin_test_pch PRIVATE $<$<CONFIG:Ci>:-O0>)
    target_precompile_headers(ostelin_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_compile_options(${name} PRIVATE $<$<CONFIG:Ci>:-O0>)
  target_precompile_headers(${name} REUSE_FROM ostelin_test_pch)
endfunction()

# ostelin_test(<name> DIRS <dirs>... [LIBS <targets>...] [LABELS <labels>...] [ENV <k=v>...]
#              [SHARDS <n>] [TIMEOUT <seconds>] [COST <seconds>])
# One GoogleTest program from every .cpp in <dirs>. CTest runs the whole program
# as one test, or as <n> shards (tests <name>.1 ... <name>.<n>, GoogleTest's own
# sharding) where one process would hold up a parallel run: starting a large
# sanitized program costs far more than most of its cases, so a process per
# case would spend the run starting programs. A failing case is still named,
# with its message, in the program's output; `<program> --gtest_filter=<case>`
# reruns it alone. Each case has its own watchdog (tests/main/test_main.cpp);
# TIMEOUT bounds the whole program or shard (default 1200 s). COST, about what
# one shard takes, lets CTest start the long ones first even on a fresh build
# folder that has no timings of its own yet.
function(ostelin_test name)
  cmake_parse_arguments(ARG "" "SHARDS;TIMEOUT;COST" "DIRS;LIBS;LABELS;ENV" ${ARGN})
  set(srcs)
  foreach(d ${ARG_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ostelin_test_main GTest::gmock GTest::gtest)
  _ostelin_test_compile_options(${name})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1200)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(ARG_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST}
                         ENVIRONMENT "${ARG_ENV}")
  else()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
      math(EXPR number "${i} + 1")
      add_test(NAME ${name}.${number} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set(env ${ARG_ENV} GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${i})
      set_tests_properties(${name}.${number} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
                           COST ${ARG_COST} ENVIRONMENT "${env}")
    endforeach()
  endif()
endfunction()

# The library targets <target> links, directly or through others (imported
# ones left out), into <out>.
function(_ostelin_linked_libraries target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${t} ${prop})
      if(NOT links)
        continue()
      endif()
      # Names inside generator expressions ($<LINK_GROUP:RESCAN,a,b>) count too.
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+" words "${links}")
      foreach(w ${words})
        if(TARGET ${w} AND NOT w IN_LIST seen)
          get_target_property(imported ${w} IMPORTED)
          get_target_property(type ${w} TYPE)
          if(NOT imported AND type STREQUAL "STATIC_LIBRARY")
            list(APPEND seen ${w})
            list(APPEND todo ${w})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The libraries of fuzz target <name> (the targets LIBS names and what they
# link) with the sources under <dirs> built without coverage: each library from
# those folders, and each that links one of them, gets a copy of its own
# (<library>__<name>) linking the other copies; the rest are linked as they are.
# The copies from other folders are built as the originals, so the compiler
# cache serves them. Sets <out> to LIBS with the copies in place.
function(_ostelin_fuzz_uncovered_libraries name out)
  cmake_parse_arguments(ARG "" "IGNORE" "LIBS;DIRS" ${ARGN})
  if(ARG_IGNORE)
    # The list's digest is in the flags, so an edited list builds the copies again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_IGNORE})
    file(MD5 ${ARG_IGNORE} digest)
  endif()
  set(closure)
  foreach(lib ${ARG_LIBS})
    if(TARGET ${lib})
      _ostelin_linked_libraries(${lib} linked)
      list(APPEND closure ${lib} ${linked})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES closure)
  # Copied: the libraries of those folders, then every library linking a copied one.
  set(copied)
  foreach(lib ${closure})
    get_target_property(dir ${lib} SOURCE_DIR)
    foreach(d ${ARG_DIRS})
      if(dir MATCHES "^${PROJECT_SOURCE_DIR}/${d}(/|$)")
        list(APPEND copied ${lib})
      endif()
    endforeach()
  endforeach()
  set(uncovered ${copied})
  foreach(lib ${closure})
    _ostelin_linked_libraries(${lib} linked)
    foreach(l ${linked})
      if(l IN_LIST uncovered AND NOT lib IN_LIST copied)
        list(APPEND copied ${lib})
      endif()
    endforeach()
  endforeach()
  foreach(lib ${copied})
    set(copy ${lib}__${name})
    get_target_property(dir ${lib} SOURCE_DIR)
    get_target_property(srcs ${lib} SOURCES)
    set(abs)
    foreach(s ${srcs})
      if(IS_ABSOLUTE ${s})
        list(APPEND abs ${s})
      else()
        list(APPEND abs ${dir}/${s})
      endif()
    endforeach()
    add_library(${copy} STATIC EXCLUDE_FROM_ALL ${abs})
    # The original's own settings; the folder-wide compile options every
    # target starts with are the same here.
    get_directory_property(folder_options DIRECTORY ${dir} COMPILE_OPTIONS)
    foreach(prop INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS INTERFACE_INCLUDE_DIRECTORIES
                 INTERFACE_SYSTEM_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS
                 LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${lib} ${prop})
      if(NOT value)
        continue()
      endif()
      if(prop STREQUAL "COMPILE_OPTIONS")
        if(folder_options)
          list(REMOVE_ITEM value ${folder_options})
        endif()
        set_property(TARGET ${copy} APPEND PROPERTY COMPILE_OPTIONS ${value})
        continue()
      endif()
      if(prop MATCHES "LINK_LIBRARIES$")
        # A match takes the separator after the name, so a name repeated at
        # once is met on the next pass.
        foreach(other ${copied})
          set(before "")
          while(NOT value STREQUAL before)
            set(before "${value}")
            string(REGEX REPLACE "(^|[;,>:])${other}($|[;,>])" "\\1${other}__${name}\\2" value "${value}")
          endwhile()
        endforeach()
      endif()
      set_property(TARGET ${copy} PROPERTY ${prop} "${value}")
    endforeach()
    if(lib IN_LIST uncovered)
      # Nothing of these copies is counted, so their code may be optimised
      # further without changing a run's coverage figures: at -O2 the engine's
      # matrix, key-frame and hierarchy arithmetic under the sanitizers took
      # the match_data target a twentieth less time over the same inputs.
      target_compile_options(${copy} PRIVATE -fno-sanitize=fuzzer-no-link -O2)
    elseif(ARG_IGNORE)
      target_compile_options(${copy} PRIVATE -fsanitize-coverage-ignorelist=${ARG_IGNORE}
                             -DOSTELIN_COVERAGE_IGNORED=${digest})
    endif()
  endforeach()
  set(libs)
  foreach(lib ${ARG_LIBS})
    if(lib IN_LIST copied)
      list(APPEND libs ${lib}__${name})
    else()
      list(APPEND libs ${lib})
    endif()
  endforeach()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# ostelin_fuzz_target(<name> SOURCE <file> [LIBS <targets>...] [UNCOVERED <dirs>...])
# A libFuzzer target. In the fuzz preset it is a real fuzzer; in the test build
# it is linked with a small driver and run by CTest over its corpus folder
# tests/fuzz/corpus/<name>/, so every finding kept there stays a regression test.
# UNCOVERED names source folders (rwsdk, platform) whose code the fuzzer does
# not steer by: in the fuzz preset the target links copies of their libraries
# built without coverage at -O2 (the sanitizers stay), which spares every input the
# counting and comparison tracing of code that runs the same for all inputs.
# COVERAGE_IGNORE (with UNCOVERED) names a coverage ignore list (src: and fun:
# lines) for the target's other copies: files and functions of covered folders
# that run alike for every input are built without coverage there too.
function(ostelin_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;COVERAGE_IGNORE" "LIBS;UNCOVERED" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  if(OSTELIN_LIBFUZZER AND ARG_UNCOVERED)
    _ostelin_fuzz_uncovered_libraries(${name} ARG_LIBS LIBS ${ARG_LIBS} DIRS ${ARG_UNCOVERED}
                                      IGNORE ${ARG_COVERAGE_IGNORE})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(OSTELIN_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE ostelin_fuzz_driver)
    set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    add_test(NAME fuzz.${name} COMMAND ${name} ${corpus})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS "unit;fuzz" TIMEOUT 600)
  endif()
endfunction()

# ostelin_bench(<name> SOURCES <files>... [LIBS <targets>...] [TIMEOUT <seconds>] [ALLOCATIONS])
# A Google Benchmark program with the shared main (bench/bench_main.cpp), which
# exits 1 when any case reports an error. In the release build it is the
# measuring program. In the checking build it is also a CTest test labelled
# `bench` that runs every case once in its short form, so a benchmark whose
# work breaks fails CI; its own sources compile at -O0 like the tests', the
# engine it calls keeps the build's optimisation and both sanitizers.
# ALLOCATIONS links the program with the C heap's functions wrapped, so that
# bench/alloc_count.h counts every allocation made in it.
function(ostelin_bench name)
  cmake_parse_arguments(ARG "ALLOCATIONS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET ostelin_bench_main)
    add_library(ostelin_bench_main STATIC ${PROJECT_SOURCE_DIR}/bench/bench_main.cpp)
    target_include_directories(ostelin_bench_main PUBLIC ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(ostelin_bench_main PUBLIC benchmark::benchmark)
    if(OSTELIN_TESTS)
      target_compile_options(ostelin_bench_main PRIVATE $<$<CONFIG:Ci>:-O0>)
    endif()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ostelin_bench_main benchmark::benchmark)
  if(ARG_ALLOCATIONS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/alloc_count.cpp)
    target_link_options(${name} PRIVATE -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc,--wrap=posix_memalign)
  endif()
  if(OSTELIN_TESTS)
    target_compile_options(${name} PRIVATE $<$<CONFIG:Ci>:-O0>)
    if(NOT ARG_TIMEOUT)
      set(ARG_TIMEOUT 600)
    endif()
    add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "OSTELIN_BENCH_SHORT=1;SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null")
  endif()
endfunction()
