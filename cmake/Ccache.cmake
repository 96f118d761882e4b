# Compiles through ccache when it is installed, set up so that a clean clone in
# any folder hits the cache that another folder filled: paths under the source
# folder are hashed, and given to the compiler, relative to the build folder,
# and the build folder itself is not hashed (so debug information names the
# folder of whichever build first compiled an object; source paths in it are
# relative). The sloppiness lets precompiled headers, new in every fresh build
# folder, be cached.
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
