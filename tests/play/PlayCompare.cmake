# End-to-end runs of the headless player (cmake -P): PLAYER SCRIPT, and MODE one of
#   twice    the script played twice prints the same lines
#   resume   the script saved and resumed at hour SAVE_AT goes on where it stood and plays to its end
#   soak     the script played for WEEKS weeks ends without a failure
foreach(variable PLAYER SCRIPT MODE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "PlayCompare: ${variable} is not set")
    endif()
endforeach()

function(play out_var)
    execute_process(COMMAND ${PLAYER} ${SCRIPT} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "quelmir-play ${SCRIPT} ${ARGN} failed (${status}):\n${output}\n${errors}")
    endif()
    message(STATUS "${errors}")
    set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

function(summary_of out_var text)
    string(REGEX MATCH "summary: [^\n]*" line "${text}")
    if(line STREQUAL "")
        message(FATAL_ERROR "no summary line in:\n${text}")
    endif()
    # The frame count differs after a resume (the resumed game waits for its first pulse again).
    string(REGEX REPLACE " frames [0-9]+$" "" line "${line}")
    set(${out_var} "${line}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "twice")
    play(first)
    play(second)
    if(NOT first STREQUAL second)
        message(FATAL_ERROR "two runs of ${SCRIPT} differ:\n--- first\n${first}\n--- second\n${second}")
    endif()
    summary_of(line "${first}")
    message(STATUS "${line}")
elseif(MODE STREQUAL "resume")
    play(straight)
    play(resumed --save-at ${SAVE_AT})
    string(REGEX MATCH "hour [0-9]+ saved [0-9]+ bytes\n[^\n]*\n" after_save "${resumed}")
    if(after_save STREQUAL "")
        message(FATAL_ERROR "the game was not saved and resumed:\n${resumed}")
    endif()
    # The first day line after the resume is the uninterrupted run's own: stations, passengers, deliveries and
    # score came back as they stood. Later days may part: the resumed game waits for the next pulse before its
    # clock goes on, so its passengers' moves fall on other notes than the uninterrupted game's.
    string(REGEX REPLACE "^hour [0-9]+ saved [0-9]+ bytes\n" "" first_day "${after_save}")
    string(FIND "${straight}" "${first_day}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the resumed game does not go on where it stood:\n  ${first_day}\n${straight}")
    endif()
    summary_of(b "${resumed}")
    message(STATUS "${first_day}${b}")
elseif(MODE STREQUAL "soak")
    play(output --weeks ${WEEKS} --quiet)
    summary_of(line "${output}")
    message(STATUS "${line}")
else()
    message(FATAL_ERROR "PlayCompare: unknown MODE ${MODE}")
endif()
