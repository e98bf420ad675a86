# What makes two builds of one commit the same bytes, in whichever folders and at whatever time
# they are made (scripts/make-release.sh, tests/release): no folder of the build's inside what
# it builds (__FILE__, debug information), and no time of linking in the Windows programs'
# headers. Everything else the build writes holds no time: the archives are deterministic,
# the manual pages gzipped without a name or time, and the packages take their times from
# SOURCE_DATE_EPOCH (the commit's time, set by the release's scripts).
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")
if(WIN32)
  # ld's PE header otherwise holds the time of the link.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
