# For the scripts that check a built module by reading it: runs objdump with the given options on
# the module and sets `out` to its output as a CMake list of lines (semicolons in the text turned
# into commas, so that no line is split). Stops the script with the tool's message when it fails.
function(morvane_objdump_lines objdump module out)
  execute_process(COMMAND ${objdump} ${ARGN} ${module}
    OUTPUT_VARIABLE dump ERROR_VARIABLE dump_error RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " options)
    message(FATAL_ERROR "${objdump} ${options} ${module} failed (${rc}): ${dump_error}")
  endif()
  string(REPLACE ";" "," dump "${dump}")
  string(REPLACE "\n" ";" lines "${dump}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
