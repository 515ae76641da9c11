# Writes the bash completion script of the built mline: cmake -DMLINE=path -DOUT=file
# [-DEMULATOR=program] -P write_completion.cmake. The script comes from the program's own
# table of options, so it is made from the program rather than kept beside it.
execute_process(COMMAND ${EMULATOR} ${MLINE} completion bash OUTPUT_FILE ${OUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "mline completion bash failed: ${status}")
endif()
