if(VELMORA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VELMORA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VELMORA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VELMORA_SANITIZE must be empty, address or thread")
endif()

# Sanitized builds are for finding faults: -O1 with line tables only, as the
# sanitizers' own guides suggest, keeps their reports readable and compiles in
# about half the time of -O2 with full debug information.
if(NOT VELMORA_SANITIZE STREQUAL "")
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-O1> $<$<NOT:$<CONFIG:Debug>>:-g1>)
endif()

# Fuzz builds (clang): our code instrumented for libFuzzer's coverage (the
# library templates it instantiates are left out, see the list); the entry
# points in fuzz/ link libFuzzer itself. The list goes to the compiler proper
# (-Xclang), so that targets built without sanitizers (the shell extension)
# take it silently; its digest is a definition, so that a changed list
# changes every command line, which ccache hashes.
option(VELMORA_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  set(velmora_coverage_ignorelist ${PROJECT_SOURCE_DIR}/fuzz/coverage_ignorelist.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velmora_coverage_ignorelist})
  file(SHA1 ${velmora_coverage_ignorelist} velmora_coverage_ignorelist_digest)
  add_compile_options(-fsanitize=fuzzer-no-link
                      "SHELL:-Xclang -fsanitize-coverage-ignorelist=${velmora_coverage_ignorelist}")
  add_compile_definitions(VELMORA_COVERAGE_IGNORELIST=${velmora_coverage_ignorelist_digest})
endif()

# True when GUI targets (GTK, WebKit, the executable, end-to-end tests) are part of this build.
if(VELMORA_SANITIZE STREQUAL "")
  set(VELMORA_GUI ON)
else()
  set(VELMORA_GUI OFF)
endif()
