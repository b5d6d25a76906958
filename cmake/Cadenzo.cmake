# Helpers that keep every library, test and benchmark built the same way.

# Designated initialisers that name only some members are the intended style for options.
set(CADENZO_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# Fuzzing builds every library with clang's fuzzer instrumentation and the address and
# undefined-behaviour sanitizers; the fuzz_* executables add libFuzzer's main at link time.
if(CADENZO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CADENZO_FUZZ needs clang (CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# GNU gold links the tests and the program in a third of the processor time of the default
# linker; both come with binutils.
if(NOT CADENZO_FUZZ)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=gold CADENZO_HAS_GOLD)
  if(CADENZO_HAS_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

# A target's Qt code generation waits only for its own sources. By default it would wait
# until every library the target links is built, which chains the whole build one layer
# after another; no library here generates headers that another one's moc reads.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# Every library, test and benchmark compiles its sources as one unit (CMake's unity build):
# the headers, and the templates every file instantiates, are read and compiled once per
# target instead of once per file. So within one target, a helper that is private to its
# file (in an anonymous namespace, or static) needs a name no other file of that target uses
# for one of its own (see the README, "Building").
option(CADENZO_UNITY_BUILD "Compile each target's sources as one unit" ON)
set(CMAKE_UNITY_BUILD ${CADENZO_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 0)
if(CADENZO_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a unit every source but the first counts as an included file, so GCC would take a
  # test's class deriving from a fixture in an anonymous namespace for a header's mistake.
  list(APPEND CADENZO_WARNINGS -Wno-subobject-linkage)
endif()

# cadenzo_library(<name> SOURCES ... [DEPS ...])
# One static library per source folder; DEPS names only the layers it builds on.
function(cadenzo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${CADENZO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# cadenzo_test(<name> SOURCES ... [DEPS ...] [COST <seconds>] [NO_DISCOVERY])
# One GoogleTest executable, registered with CTest test by test. COST marks tests that take
# long: CTest starts the costliest first, also in a fresh build that has no timings yet.
# NO_DISCOVERY leaves the registering to cadenzo_discover_tests(), for tests in groups.
function(cadenzo_test name)
  cmake_parse_arguments(ARG "NO_DISCOVERY" "COST" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${CADENZO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} cadenzo_testsupport GTest::gtest GTest::gmock)
  if(NOT ARG_NO_DISCOVERY)
    set(cost)
    if(ARG_COST)
      set(cost COST ${ARG_COST})
    endif()
    cadenzo_discover_tests(${name} PROPERTIES ${cost})
  endif()
endfunction()

# cadenzo_discover_tests(<test> [FILTER <GoogleTest filter>] [PROPERTIES <CTest properties>...])
# Registers the tests of a cadenzo_test() executable that the filter selects with CTest, test by
# test, with these properties beside the offscreen platform.
function(cadenzo_discover_tests name)
  cmake_parse_arguments(ARG "" "FILTER" "PROPERTIES" ${ARGN})
  set(filter)
  if(ARG_FILTER)
    set(filter TEST_FILTER ${ARG_FILTER})
  endif()
  gtest_discover_tests(${name} ${filter}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
endfunction()

# cadenzo_test_helper(<name> FOR <test> DEFINE <macro> SOURCES ... [DEPS ...])
# A second program a test starts (as another user, or to kill it half-way), built with the
# test, whose path the test reads from <macro>.
function(cadenzo_test_helper name)
  cmake_parse_arguments(ARG "" "FOR;DEFINE" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${CADENZO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  add_dependencies(${ARG_FOR} ${name})
  target_compile_definitions(${ARG_FOR} PRIVATE ${ARG_DEFINE}="$<TARGET_FILE:${name}>")
endfunction()

# cadenzo_bench(<name> SOURCES ... [DEPS ...])
function(cadenzo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  target_compile_options(${name} PRIVATE ${CADENZO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY CADENZO_BENCHMARKS ${name})
endfunction()

# cadenzo_add_existing_subdirs(<dir> ...)
# Adds each listed subfolder of the current folder that has a CMakeLists.txt, in order.
macro(cadenzo_add_existing_subdirs)
  foreach(_sub ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_sub}/CMakeLists.txt)
      add_subdirectory(${_sub})
    endif()
  endforeach()
endmacro()
