# Converts the shipped demo song in a scratch directory and compares the
# intermediate file with the one checked in beside it.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${EXAMPLES}/demo.upi DESTINATION ${WORK})
execute_process(COMMAND ${VODIV} -S demo.upi WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result
                OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vodiv -S demo.upi exited with ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/DEMO.MPI
                        ${EXAMPLES}/DEMO.MPI.expected RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "DEMO.MPI differs from examples/DEMO.MPI.expected")
endif()
