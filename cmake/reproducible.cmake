# What makes two builds of one commit the same bytes, in whichever folders and at whatever time
# they are made (scripts/make-release.sh, tests/release). With INTRO_REPRODUCIBLE, which the
# release's scripts turn on, no folder of the build's is inside what it builds (__FILE__,
# debug information: a debugger then finds the sources only from the source folder, which is
# why ordinary builds keep the paths). The Windows programs' headers never hold the time of
# linking. Everything else the build writes holds no time: the archives are deterministic, the
# manual pages gzipped without a name or time, the boot disk's entries dated 1980, and the
# package takes its times from SOURCE_DATE_EPOCH (the commit's, set by the release's scripts).
option(INTRO_REPRODUCIBLE "Leave the build's folders out of what it builds (for releases)" OFF)
if(INTRO_REPRODUCIBLE)
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")
endif()
if(WIN32)
  # ld's PE header otherwise holds the time of the link.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
