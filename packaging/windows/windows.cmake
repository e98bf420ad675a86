# What makes a Windows program of ours a whole one: its icon (from the Linux build's icons,
# INTRO_HOST_BUILD, as the Debian package has them), its version information and its manifest.
# Where the intro lives, as the screen saver's settings box says.
set(INTRO_PROJECT_LINK "https://c-seed-6e6ac34c.example/intro" CACHE STRING
    "The project's address, shown by intro.scr's settings box")
set(INTRO_HOST_BUILD "" CACHE PATH
    "The Linux build folder whose icons (packaging/icons) go into the programs")
set(windows_icon)
if(INTRO_HOST_BUILD)
  find_program(ICOTOOL icotool REQUIRED)  # scripts/setup.sh windows installs it
  set(icons ${INTRO_HOST_BUILD}/packaging/icons)
  set(windows_icon ${CMAKE_BINARY_DIR}/intro.ico)
  set(sizes 16 32 48 64 128 256)
  set(pngs)
  foreach(size ${sizes})
    list(APPEND pngs ${icons}/${size}x${size}/apps/org.quillbarrow.intro.png)
  endforeach()
  # The large one as PNG inside the icon, as Windows has taken them since Vista.
  list(POP_BACK pngs large)
  add_custom_command(OUTPUT ${windows_icon}
    COMMAND ${ICOTOOL} -c -o ${windows_icon} ${pngs} --raw=${large}
    DEPENDS ${pngs} ${large}
    COMMENT "Making intro.ico from the Linux build's icons"
    VERBATIM)
  add_custom_target(windows_icon DEPENDS ${windows_icon})
else()
  message(STATUS "The Windows programs have no icon: INTRO_HOST_BUILD names no Linux build")
endif()

enable_language(RC)
# add_windows_resources(TARGET DESCRIPTION [FILE NAME] [SAVER_NAME NAME]): FILE is the
# program's file name where it is not TARGET.exe; SAVER_NAME the name a screen saver is listed
# by in Windows' settings (its string 1).
function(add_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FILE;SAVER_NAME" "")
  set(NAME ${target})
  set(FILE ${target}.exe)
  if(arg_FILE)
    set(FILE ${arg_FILE})
  endif()
  set(DESCRIPTION ${description})
  set(MANIFEST ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.manifest)
  set(ICON_LINE "")
  if(windows_icon)
    set(ICON_LINE "1 ICON \"${windows_icon}\"")
  endif()
  set(STRINGS_LINE "")
  if(arg_SAVER_NAME)
    set(STRINGS_LINE "STRINGTABLE { 1, \"${arg_SAVER_NAME}\" }")
  endif()
  set(rc ${CMAKE_BINARY_DIR}/${NAME}.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${windows_icon};${MANIFEST}")
  if(windows_icon)
    add_dependencies(${target} windows_icon)
  endif()
endfunction()
