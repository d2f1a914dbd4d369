# cmake -DBUILD=<build tree> -DSTAGE=<folder> -P InstallIntoStage.cmake
# Installs the build tree with prefix /usr under DESTDIR=STAGE, afresh.
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
