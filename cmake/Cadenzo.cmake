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

# cadenzo_test(<name> SOURCES ... [DEPS ...])
# One GoogleTest executable, registered with CTest test by test.
function(cadenzo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${CADENZO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} cadenzo_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
