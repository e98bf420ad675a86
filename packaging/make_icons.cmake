# The intro's icons from one of its frames: cmake -DCAPTURE=intro-capture -DMAKE_ICON=make-icon
#   -DFRAME=K -DAREA=X;Y;WIDTH;HEIGHT -DSIZES=16;32;... -DNAME=ID -DOUT_DIR=DIR -P make_icons.cmake
# writes DIR/NxN/apps/ID.png for each size N, laid out as the hicolor icon theme is.
set(frame_dir ${OUT_DIR}/frame)
file(REMOVE_RECURSE ${frame_dir})
file(MAKE_DIRECTORY ${frame_dir})
# The intro is still running after the frame: intro-capture says so on stderr, which is expected.
execute_process(
  COMMAND ${CAPTURE} --frames ${FRAME} --from ${FRAME} --png ${frame_dir}
  OUTPUT_QUIET ERROR_VARIABLE capture_errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "intro-capture failed (${result}): ${capture_errors}")
endif()
file(GLOB frame ${frame_dir}/*.png)
foreach(size ${SIZES})
  file(MAKE_DIRECTORY ${OUT_DIR}/${size}x${size}/apps)
  execute_process(
    COMMAND ${MAKE_ICON} ${frame} ${AREA} ${size} ${OUT_DIR}/${size}x${size}/apps/${NAME}.png
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE_RECURSE ${frame_dir})
