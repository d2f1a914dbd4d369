# cmake -DSOURCE=<source tree> -DOUT=<folder> -P CompareIcons.cmake
# Renders the icons afresh into OUT and compares them byte for byte with the
# committed ones (the PNGs and the window's raw icon).
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND bash ${SOURCE}/tools/icons.sh ${OUT} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
foreach(icon 48x48/brakkafell.png 128x128/brakkafell.png 256x256/brakkafell.png
    48x48/brakkafell.rgba)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/packaging/icons/${icon}
                          ${OUT}/${icon} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "packaging/icons/${icon} is not what tools/icons.sh renders; run it")
  endif()
endforeach()
