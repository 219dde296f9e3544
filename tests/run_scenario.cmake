# Runs one scenario file against a fresh data directory. A scenario may seed settings with
# lines of the form "#! setting KEY VALUE" and pass extra flags with "#! args ...".
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
file(STRINGS ${SCENARIO} header REGEX "^#! ")
set(extra)
foreach(line ${header})
  if(line MATCHES "^#! setting ([^ ]+) (-?[0-9]+)$")
    execute_process(COMMAND ${EXE} settings set ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} --data-dir ${DATA}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "could not seed setting ${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^#! args (.*)$")
    separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_1}")
    list(APPEND extra ${more})
  endif()
endforeach()
execute_process(COMMAND ${EXE} --headless --data-dir ${DATA} --scenario ${SCENARIO}
                        --trace ${DATA}/trace.jsonl ${extra}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenario failed (exit ${rc})")
endif()
