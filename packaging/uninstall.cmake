# cmake --build BUILD --target uninstall: removes what cmake --install put in place from this
# build folder, as its record (installed_files.txt) lists it, and nothing else. A file that a
# Debian package holds (dpkg-query -S finds it) stays, whatever the record says; folders of the
# intro's own (share/intro, share/doc/intro) go once empty.
#   cmake -DRECORD=BUILD/installed_files.txt -P uninstall.cmake
if(NOT EXISTS "${RECORD}")
  message(FATAL_ERROR "uninstall: nothing to remove: ${RECORD} is not there (cmake --install "
                      "from this build folder writes it)")
endif()
file(STRINGS "${RECORD}" files)
find_program(DPKG_QUERY dpkg-query)
set(kept 0)
set(folders)
foreach(file IN LISTS files)
  if(NOT EXISTS "${file}" AND NOT IS_SYMLINK "${file}")
    continue()
  endif()
  if(DPKG_QUERY)
    execute_process(COMMAND "${DPKG_QUERY}" -S "${file}" RESULT_VARIABLE unowned
                    OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(unowned EQUAL 0)
      string(REGEX REPLACE ":.*" "" owner "${owner}")
      message(STATUS "Kept: ${file} (package ${owner}'s)")
      math(EXPR kept "${kept} + 1")
      continue()
    endif()
  endif()
  message(STATUS "Removing: ${file}")
  file(REMOVE "${file}")
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

# The intro's own folders, deepest first (share/intro/web before share/intro).
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  while(folder MATCHES "/intro(/web)?$" AND IS_DIRECTORY "${folder}")
    # rmdir removes a folder only once it is empty.
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE not_empty ERROR_QUIET)
    if(NOT not_empty EQUAL 0)
      break()
    endif()
    message(STATUS "Removed: ${folder}/")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
if(kept EQUAL 0)
  file(REMOVE "${RECORD}")
endif()
