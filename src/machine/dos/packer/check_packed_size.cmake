# Prints the sizes of the unpacked and the packed INTRO.COM, and fails (removing the packed
# file, so that the next build tries again) when the packed one is over the limit.
# cmake -DPROGRAM=packed -DUNPACKED=unpacked -DLIMIT=bytes -P check_packed_size.cmake
file(SIZE ${PROGRAM} packed_bytes)
file(SIZE ${UNPACKED} unpacked_bytes)
message("INTRO.COM: ${packed_bytes} bytes packed (at most ${LIMIT}), ${unpacked_bytes} unpacked")
if(packed_bytes GREATER LIMIT)
  file(REMOVE ${PROGRAM})
  message(FATAL_ERROR "INTRO.COM is ${packed_bytes} bytes packed: over the limit of ${LIMIT}")
endif()
