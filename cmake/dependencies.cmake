# Libraries from Debian's packages. Only src/platform may include the backend headers
# (SDL, GL, GTK, FreeType, fontconfig, FFmpeg, curl, libcrypto, libsecret, png, jpeg, mpg123,
# libcdio); the rest of the engine reaches them through the platform layer.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(CDIO REQUIRED IMPORTED_TARGET libcdio libcdio_cdda libcdio_paranoia)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
# Optional: the web engine of the start-up dialog's news page. Without its headers the page
# stays empty; with them it is still looked up only when the page first shows.
pkg_check_modules(WEBKIT QUIET IMPORTED_TARGET webkit2gtk-4.1)

# tolua++ ships a static library and a header without a pkg-config file.
find_path(TOLUA_INCLUDE_DIR tolua++.h PATHS /usr/include/lua5.1 /usr/include)
find_library(TOLUA_LIBRARY NAMES libtolua++5.1.a tolua++5.1)
find_program(TOLUA_GENERATOR NAMES tolua++5.1)
if(NOT TOLUA_INCLUDE_DIR OR NOT TOLUA_LIBRARY)
  message(FATAL_ERROR "tolua++ 5.1 not found (Debian package libtolua++5.1-dev)")
endif()
add_library(vostrel_tolua INTERFACE)
target_include_directories(vostrel_tolua INTERFACE ${TOLUA_INCLUDE_DIR})
target_link_libraries(vostrel_tolua INTERFACE ${TOLUA_LIBRARY} PkgConfig::LUA51)
