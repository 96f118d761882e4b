# Compiles through ccache when it is installed, set up so that a clean clone in
# any folder hits the cache that another folder filled: paths under the source
# folder are hashed relative to it, the build folder itself is not hashed, and
# the folder is mapped out of debug information and __FILE__ so that the
# cached objects do not name the folder that first built them. The sloppiness
# lets the precompiled test headers, new in every fresh build folder, be cached.
find_program(CCACHE_PROGRAM ccache)
if(NOT CCACHE_PROGRAM)
  return()
endif()

set(velmora_ccache_launcher ${CMAKE_COMMAND} -E env
  CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
  CCACHE_NOHASHDIR=1
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  ${CCACHE_PROGRAM})
set(CMAKE_C_COMPILER_LAUNCHER ${velmora_ccache_launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${velmora_ccache_launcher})

add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${PROJECT_BINARY_DIR} NORMALIZE binary_inside_source)
if(NOT binary_inside_source)
  add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()
