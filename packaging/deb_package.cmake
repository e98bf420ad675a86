# The Debian package: cpack -G DEB in the build folder makes intro_VERSION_ARCH.deb of what
# cmake --install installs, with the dependencies that dpkg-shlibdeps finds in the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME intro)
set(CPACK_PACKAGE_CONTACT ${INTRO_MAINTAINER})
# Lines of at most 80 characters, with the space dpkg puts before each.
set(CPACK_PACKAGE_DESCRIPTION
    "Stars fly out of the distance towards the viewer and brighten as they
approach, while a red line of text crawls through the middle of the screen,
70 frames a second, until Esc fades the picture to black. The intro runs
full screen on the desktop, or in a text terminal where there is no desktop.
.
The package also holds intro-capture, which records the intro's frames
exactly (PNG pictures, raw dumps, a YUV4MPEG2 video), and the intro as a DOS
program, INTRO.COM. It is a screen saver for XScreenSaver and
mate-screensaver too.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not games: Debian keeps the programs of that section in /usr/games, and lintian holds any
# other place an error; the intro's programs are in /usr/bin, as cmake --install puts them.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The screen saver's files are there for XScreenSaver, which the intro does not need.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
