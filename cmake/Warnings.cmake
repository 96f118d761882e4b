# Warnings are on everywhere and the build stays clean; CI treats a warning as an error.
option(VELMORA_WERROR "Treat warnings as errors" OFF)

set(VELMORA_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
  -Wformat=2 -Wmissing-declarations)
# GCC 12 at -O3 (Release) reports overlapping copies inside libstdc++'s own
# string concatenation, where none can happen: a known false positive of
# that compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VELMORA_WARNING_FLAGS -Wno-restrict)
endif()
if(VELMORA_WERROR)
  list(APPEND VELMORA_WARNING_FLAGS -Werror)
endif()

function(velmora_warnings target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${VELMORA_WARNING_FLAGS}>)
endfunction()
