# docs/dos.md gives the sizes of INTRO.COM for each compiler ("2562 bytes packed and 5324
# unpacked with g++ 12, 2550 packed and 5100 unpacked with clang 14"): those of the compiler
# that built it must be the files'.
# cmake -DPROGRAM=INTRO.COM -DUNPACKED=unpacked/INTRO.COM -DDOC=docs/dos.md -DCOMPILER=GNU|Clang
#       -P size_in_docs.cmake
file(SIZE ${PROGRAM} packed)
file(SIZE ${UNPACKED} unpacked)
file(READ ${DOC} text)
string(REGEX REPLACE "[ \n]+" " " text "${text}")
if(COMPILER STREQUAL "GNU")
  set(pattern "([0-9]+) bytes packed and ([0-9]+) unpacked with g\\+\\+")
else()
  set(pattern "([0-9]+) packed and ([0-9]+) unpacked with clang")
endif()
if(NOT text MATCHES "${pattern}")
  message(FATAL_ERROR "${DOC} gives no sizes of INTRO.COM for ${COMPILER}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL packed OR NOT CMAKE_MATCH_2 EQUAL unpacked)
  message(FATAL_ERROR "${DOC} says INTRO.COM is ${CMAKE_MATCH_1} bytes packed and "
                      "${CMAKE_MATCH_2} unpacked with ${COMPILER}; it is ${packed} and ${unpacked}")
endif()
message("INTRO.COM: ${packed} bytes packed and ${unpacked} unpacked with ${COMPILER}, as ${DOC} says")
