# Replays one recorded match of the corpus without a window and compares
# what comes out with what the recorded run gave, byte for byte:
#   cmake -DCHECKER=<brakkafell-check-replay> -DMATCH=<folder>/<name> -DSTATUS=<n>
#         -DOUT=<scratch folder> -P ReplayMatch.cmake
# The console transcript (NAME.transcript), the cues and turns' checksums
# (NAME.log) and the exit status.
cmake_minimum_required(VERSION 3.25)

get_filename_component(name ${MATCH} NAME)
file(MAKE_DIRECTORY ${OUT})
set(log ${OUT}/${name}.log)
execute_process(
  COMMAND ${CHECKER} --log ${log} ${MATCH}.match
  OUTPUT_VARIABLE transcript
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
file(READ ${MATCH}.transcript expected)
file(READ ${MATCH}.log expectedLog)
file(READ ${log} playedLog)

set(faults "")
if(NOT status STREQUAL STATUS)
  string(APPEND faults "  exit status ${status}, recorded ${STATUS}\n")
endif()
if(NOT transcript STREQUAL expected)
  file(WRITE ${OUT}/${name}.transcript "${transcript}")
  string(APPEND faults "  the transcript differs: diff ${MATCH}.transcript ${OUT}/${name}.transcript\n")
endif()
if(NOT playedLog STREQUAL expectedLog)
  string(APPEND faults "  the cues or checksums differ: diff ${MATCH}.log ${log}\n")
endif()
if(NOT errors STREQUAL "")
  string(APPEND faults "  standard error: ${errors}\n")
endif()
if(faults)
  message(FATAL_ERROR "${name} does not replay as recorded:\n${faults}")
endif()
