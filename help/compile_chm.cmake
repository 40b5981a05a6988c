# Compiles the help project of SOURCE into OUTPUT. chmcmd writes beside its
# project and exits 0 even when it failed, so the pages are compiled in a
# stage folder of their own and the result is looked for.
file(REMOVE_RECURSE ${STAGE})
file(COPY ${SOURCE}/ DESTINATION ${STAGE})
execute_process(COMMAND ${CHMCMD} --verbosity 1 Quilhelp.hhp WORKING_DIRECTORY ${STAGE}
  OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${STAGE}/Quilhelp.chm OR said MATCHES "Error|Can't")
  message(FATAL_ERROR "chmcmd did not compile Quilhelp.chm:\n${said}")
endif()
file(COPY_FILE ${STAGE}/Quilhelp.chm ${OUTPUT})
