# velmora_module(NAME <lib> [SOURCES_DIR <dir>] [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# Builds one static library from every *.cc in the calling folder that is not a
# test, and one test executable per *_test.cc, each registered with CTest under
# "<lib>.<file>". Adding a source or a test file needs no CMake edit.
# Tests whose file name contains "task" or "thread" also carry the label
# "threads", so that scripts/test runs them under ThreadSanitizer.
function(velmora_module)
  cmake_parse_arguments(M "" "NAME;SOURCES_DIR" "DEPS;TEST_DEPS" ${ARGN})
  if(NOT M_SOURCES_DIR)
    set(M_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB all_sources CONFIGURE_DEPENDS ${M_SOURCES_DIR}/*.cc)
  set(lib_sources)
  set(test_sources)
  foreach(src IN LISTS all_sources)
    if(src MATCHES "_test\\.cc$")
      list(APPEND test_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()

  add_library(${M_NAME} STATIC ${lib_sources})
  target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  velmora_warnings(${M_NAME})

  foreach(test_src IN LISTS test_sources)
    get_filename_component(test_name ${test_src} NAME_WE)
    set(exe ${M_NAME}_${test_name})
    add_executable(${exe} ${test_src})
    target_link_libraries(${exe} PRIVATE ${M_NAME} ${M_TEST_DEPS} GTest::gmock GTest::gtest_main)
    velmora_warnings(${exe})
    add_test(NAME ${M_NAME}.${test_name} COMMAND ${exe})
    set(labels unit)
    if(test_name MATCHES "task|thread")
      list(APPEND labels threads)
    endif()
    set_tests_properties(${M_NAME}.${test_name} PROPERTIES
      LABELS "${labels}"
      ENVIRONMENT "VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_BINARY_DIR=${PROJECT_BINARY_DIR}")
  endforeach()
endfunction()
