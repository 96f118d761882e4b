# Every third-party library comes from Debian packages installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(TRE REQUIRED IMPORTED_TARGET tre)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)  # JIT matcher for plain REGEXP patterns
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(ZLIB REQUIRED)  # inflate and CRC-32 under the archive reader
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libcrypto)  # tests and benchmarks only
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(JSC REQUIRED IMPORTED_TARGET javascriptcoregtk-4.1)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)  # font families for the page
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)  # the JSON download

find_library(MECAB_LIBRARY mecab REQUIRED)
find_path(MECAB_INCLUDE_DIR mecab.h REQUIRED)
add_library(velmora_mecab INTERFACE)
target_link_libraries(velmora_mecab INTERFACE ${MECAB_LIBRARY})
target_include_directories(velmora_mecab SYSTEM INTERFACE ${MECAB_INCLUDE_DIR})

if(VELMORA_GUI)
  pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  pkg_check_modules(WEBKIT_EXTENSION REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xi xtst xcursor xscrnsaver)
endif()

if(VELMORA_BENCH)
  find_package(benchmark REQUIRED)
endif()
