# add_dos_program(): DOS programs built from C++ with the services of pc.h as inline assembly.
# Included by every folder that builds one.

set(INTRO_DOS_FLAGS
  -m16 -march=i386 -Os -std=c++20
  -ffreestanding -fno-exceptions -fno-rtti -fno-pic
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  # Offset 0 is a real address in real mode (the start of the PSP, the top-left pixel).
  -fno-delete-null-pointer-checks
  -ffunction-sections -fdata-sections
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(INTRO_WERROR)
  list(APPEND INTRO_DOS_FLAGS -Werror)
endif()
set(INTRO_DOS_LINK_FLAGS -nostdlib -static -Wl,--gc-sections -Wl,--build-id=none)
set(INTRO_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})

# add_dos_program(FILE main-symbol [DIR folder] [TARGET name] source...): build/dos/FILE (or
# folder/FILE) from the sources, the start-up code and the link script; its size is printed once
# it is linked. The target is named for the file (INTRO_COM) unless TARGET says otherwise.
function(add_dos_program file main_symbol)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "DIR;TARGET" "")
  set(out_dir ${CMAKE_BINARY_DIR}/dos)
  if(arg_DIR)
    set(out_dir ${arg_DIR})
  endif()
  set(obj_dir ${CMAKE_CURRENT_BINARY_DIR}/${file}.obj)
  set(includes -I${INTRO_DOS_DIR}/../../intro -I${INTRO_DOS_DIR}/.. -I${INTRO_DOS_DIR})
  file(MAKE_DIRECTORY ${obj_dir} ${out_dir})
  set(objects)
  foreach(source ${INTRO_DOS_DIR}/start.S ${arg_UNPARSED_ARGUMENTS})
    get_filename_component(name ${source} NAME)
    set(object ${obj_dir}/${name}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${INTRO_DOS_CXX} ${INTRO_DOS_FLAGS} ${includes} -DPROGRAM_MAIN=${main_symbol}
              -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${name} for ${file}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()

  set(program ${out_dir}/${file})
  add_custom_command(
    OUTPUT ${program}
    COMMAND ${INTRO_DOS_CXX} -m16 ${INTRO_DOS_LINK_FLAGS} -T ${INTRO_DOS_DIR}/intro.ld
            -Wl,-Map=${obj_dir}/${file}.map -o ${program} ${objects}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} -P ${INTRO_DOS_DIR}/print_size.cmake
    DEPENDS ${objects} ${INTRO_DOS_DIR}/intro.ld
    COMMENT "Linking ${file}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER ${file} target)
  if(arg_TARGET)
    set(target ${arg_TARGET})
  endif()
  add_custom_target(${target} ALL DEPENDS ${program})
endfunction()

