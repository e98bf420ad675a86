# libpng for the Windows programs, from Debian's source package of the libpng that the Linux
# build links (scripts/setup.sh windows unpacks it, with Debian's patches, into .deps/), built
# with its default configuration against mingw's zlib. Debian has no libpng for mingw; the
# same code gives the same PNG files on both systems.
set(INTRO_LIBPNG_SOURCE ${PROJECT_SOURCE_DIR}/.deps/libpng CACHE PATH
    "libpng's source folder (scripts/setup.sh windows unpacks Debian's there)")
if(NOT EXISTS ${INTRO_LIBPNG_SOURCE}/png.h)
  message(FATAL_ERROR "No libpng source in ${INTRO_LIBPNG_SOURCE}: run scripts/setup.sh windows")
endif()
find_package(ZLIB REQUIRED)
set(libpng_config ${CMAKE_CURRENT_BINARY_DIR}/libpng-config)
configure_file(${INTRO_LIBPNG_SOURCE}/scripts/pnglibconf.h.prebuilt
               ${libpng_config}/pnglibconf.h COPYONLY)
set(libpng_sources png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset
    pngtrans pngwio pngwrite pngwtran pngwutil)
list(TRANSFORM libpng_sources PREPEND ${INTRO_LIBPNG_SOURCE}/)
list(TRANSFORM libpng_sources APPEND .c)
enable_language(C)
add_library(libpng STATIC ${libpng_sources})
target_compile_options(libpng PRIVATE -w)  # libpng's code, not ours
target_include_directories(libpng SYSTEM PUBLIC ${INTRO_LIBPNG_SOURCE} ${libpng_config})
target_link_libraries(libpng PUBLIC ZLIB::ZLIB)
add_library(PNG::PNG ALIAS libpng)
