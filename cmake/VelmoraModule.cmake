# velmora_module(NAME <lib> [SOURCES_DIR <dir>] [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# Builds one static library from every *.cc in the calling folder that is not a
# test, and the folder's *_test.cc files into one test executable, <lib>_test,
# with one CTest entry per file, "<lib>.<file>", that runs only that file's
# tests in a process of its own. Adding a source or a test file needs no CMake
# edit. Files whose name contains "task" or "thread" go into <lib>_threads_test
# instead and carry the label "threads", so that scripts/test can build and run
# them alone under ThreadSanitizer (target velmora_threaded_tests).

# Off by default: with GCC 12 a precompiled header measured no faster for the
# test executables (less user time, more system time reading it) and loses the
# system-header status of its contents, so libstdc++'s own -Warray-bounds
# false positives fail the build.
option(VELMORA_TEST_PCH "Precompile the test framework and JSON headers for test executables" OFF)

# Test code is compiled lighter than the program: -O1 with line tables only
# roughly halves its compile time (gtest and JSON templates dominate it), and
# failures still show file and line. The libraries under test keep the build
# type's flags. A Debug build keeps its own.
function(velmora_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1> $<$<NOT:$<CONFIG:Debug>>:-g1>)
endfunction()

# The main() that picks one file's tests (see tests/main/test_file_main.cc),
# and the source and build folders the tests read files from. The folders are
# compiled into this one file only, so test code stays the same in every
# clone and its compiled objects are shared through the compiler cache.
add_library(velmora_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/main/test_file_main.cc
  ${PROJECT_SOURCE_DIR}/tests/main/test_folders.cc ${PROJECT_SOURCE_DIR}/tests/main/test_home.cc)
target_include_directories(velmora_test_main PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_test_main PUBLIC GTest::gmock GTest::gtest)
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/main/test_folders.cc PROPERTIES
  COMPILE_DEFINITIONS "VELMORA_TEST_SOURCE_FOLDER=\"${PROJECT_SOURCE_DIR}\";VELMORA_TEST_BUILD_FOLDER=\"${PROJECT_BINARY_DIR}\"")
velmora_warnings(velmora_test_main)
velmora_test_code(velmora_test_main)

# Every test executable that holds threaded tests.
add_custom_target(velmora_threaded_tests)

# velmora_test_executable(<exe> PREFIX <ctest prefix> FILES <test sources...>
#                         [SOURCES <more sources...>] [LIBRARIES <targets...>]
#                         [LABELS <labels...>])
# One executable of many test files; CTest runs each file as "<prefix>.<file>".
function(velmora_test_executable exe)
  cmake_parse_arguments(T "" "PREFIX" "FILES;SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${exe} ${T_FILES} ${T_SOURCES})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${exe} PRIVATE ${T_LIBRARIES} velmora_test_main)
  velmora_warnings(${exe})
  velmora_test_code(${exe})
  if(VELMORA_TEST_PCH)
    target_precompile_headers(${exe} PRIVATE
      <gmock/gmock.h> <gtest/gtest.h> <nlohmann/json.hpp>
      <filesystem> <functional> <map> <memory> <optional> <string> <vector>)
    # Clang would reject a cached header built before this folder's copy of
    # cmake_pch.hxx was written.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${exe} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
  endif()
  foreach(test_src IN LISTS T_FILES)
    get_filename_component(file_name ${test_src} NAME)
    get_filename_component(test_name ${test_src} NAME_WE)
    add_test(NAME ${T_PREFIX}.${test_name} COMMAND ${exe} --velmora_test_file=${file_name})
    set_tests_properties(${T_PREFIX}.${test_name} PROPERTIES LABELS "${T_LABELS}")
  endforeach()
  if("threads" IN_LIST T_LABELS)
    add_dependencies(velmora_threaded_tests ${exe})
  endif()
endfunction()

function(velmora_module)
  cmake_parse_arguments(M "" "NAME;SOURCES_DIR" "DEPS;TEST_DEPS" ${ARGN})
  if(NOT M_SOURCES_DIR)
    set(M_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB all_sources CONFIGURE_DEPENDS ${M_SOURCES_DIR}/*.cc)
  set(lib_sources)
  set(test_sources)
  set(threaded_test_sources)
  foreach(src IN LISTS all_sources)
    get_filename_component(file_name ${src} NAME_WE)
    if(NOT src MATCHES "_test\\.cc$")
      list(APPEND lib_sources ${src})
    elseif(file_name MATCHES "task|thread")
      list(APPEND threaded_test_sources ${src})
    else()
      list(APPEND test_sources ${src})
    endif()
  endforeach()

  add_library(${M_NAME} STATIC ${lib_sources})
  target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  velmora_warnings(${M_NAME})

  if(test_sources)
    velmora_test_executable(${M_NAME}_test PREFIX ${M_NAME} FILES ${test_sources}
      LIBRARIES ${M_NAME} ${M_TEST_DEPS} LABELS unit)
  endif()
  if(threaded_test_sources)
    velmora_test_executable(${M_NAME}_threads_test PREFIX ${M_NAME} FILES ${threaded_test_sources}
      LIBRARIES ${M_NAME} ${M_TEST_DEPS} LABELS unit threads)
  endif()
endfunction()
