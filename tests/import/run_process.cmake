# Runs one command and checks its exit status, its standard error and, optionally, its standard
# output and an output file:
#   cmake -DCOMMAND=prog|arg|... -DSTATUS=n [-DSTDERR=text] [-DSTDOUT=text] [-DSTDOUT_REGEX=re]
#         [-DOUTPUT=file -DEXPECTED=file] -P run_process.cmake
# STDERR and STDOUT are the exact texts without their final line feed ("" for none); lines are
# joined with "@@".
string(REPLACE "|" ";" command "${COMMAND}")
if(DEFINED OUTPUT)
  file(REMOVE "${OUTPUT}")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstderr:\n${err}")
endif()
# Fails unless `actual` is `expected` ("@@" for line breaks, a final line break added; "" for
# nothing at all).
function(check_stream name expected actual)
  if(expected STREQUAL "")
    set(want "")
  else()
    string(REPLACE "@@" "\n" want "${expected}\n")
  endif()
  if(NOT actual STREQUAL want)
    message(FATAL_ERROR "${name} was:\n[${actual}]\nexpected:\n[${want}]")
  endif()
endfunction()
if(DEFINED STDERR)
  check_stream(stderr "${STDERR}" "${err}")
endif()
if(DEFINED STDOUT)
  check_stream(stdout "${STDOUT}" "${out}")
endif()
if(DEFINED STDOUT_REGEX AND NOT out MATCHES "${STDOUT_REGEX}")
  message(FATAL_ERROR "stdout does not match ${STDOUT_REGEX}:\n${out}")
endif()
if(DEFINED OUTPUT)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${EXPECTED}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${OUTPUT} differs from ${EXPECTED}")
  endif()
endif()
