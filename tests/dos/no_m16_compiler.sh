#!/bin/sh
# Stands in for a C++ compiler that has no 16-bit mode.
echo "c++: error: unrecognized command-line option '-m16'" >&2
exit 1
