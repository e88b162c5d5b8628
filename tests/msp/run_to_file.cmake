# Runs one command, checks its exit status and keeps its standard output in a file for the next
# test of the chain:
#   cmake -DCOMMAND=prog|arg|... -DSTATUS=n -DOUTPUT_FILE=file -P run_to_file.cmake
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_FILE "${OUTPUT_FILE}"
                ERROR_VARIABLE err)
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstderr:\n${err}")
endif()
