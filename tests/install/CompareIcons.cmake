# cmake -DSOURCE=<source tree> -DOUT=<folder> -P CompareIcons.cmake
# Renders the icons afresh into OUT and compares them byte for byte with the
# committed ones.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND bash ${SOURCE}/tools/icons.sh ${OUT} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
foreach(size 48 128 256)
  set(png ${size}x${size}/brakkafell.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/packaging/icons/${png}
                          ${OUT}/${png} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "packaging/icons/${png} is not what tools/icons.sh renders; run it")
  endif()
endforeach()
