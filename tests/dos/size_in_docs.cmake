# docs/dos.md gives the size of INTRO.COM for each compiler ("5228 bytes with g++ 12, 5016 with
# clang 14"): the one of the compiler that built it must be the file's.
# cmake -DPROGRAM=INTRO.COM -DDOC=docs/dos.md -DCOMPILER=GNU|Clang -P size_in_docs.cmake
file(SIZE ${PROGRAM} bytes)
file(READ ${DOC} text)
string(REGEX REPLACE "[ \n]+" " " text "${text}")
if(COMPILER STREQUAL "GNU")
  set(pattern "([0-9]+) bytes with g\\+\\+")
else()
  set(pattern "([0-9]+) with clang")
endif()
if(NOT text MATCHES "${pattern}")
  message(FATAL_ERROR "${DOC} gives no size of INTRO.COM for ${COMPILER}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL bytes)
  message(FATAL_ERROR "${DOC} says INTRO.COM is ${CMAKE_MATCH_1} bytes with ${COMPILER}; "
                      "it is ${bytes}")
endif()
message("INTRO.COM: ${bytes} bytes with ${COMPILER}, as ${DOC} says")
