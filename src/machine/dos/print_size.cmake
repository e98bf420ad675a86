# Prints the size of a freshly linked DOS program.
file(SIZE ${PROGRAM} bytes)
get_filename_component(name ${PROGRAM} NAME)
message("${name}: ${bytes} bytes")
