# End-to-end runs of the headless player (cmake -P): PLAYER SCRIPT, and MODE one of
#   twice    the script played twice prints the same lines
#   resume   the script saved and resumed from hour SAVE_AT on goes on where it stood and ends as the
#            uninterrupted script
#   soak     the script played for WEEKS weeks ends without a failure
#   expect   the script's summary line matches the regular expression EXPECT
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
    # score came back as they stood.
    string(REGEX REPLACE "^hour [0-9]+ saved [0-9]+ bytes\n" "" first_day "${after_save}")
    string(FIND "${straight}" "${first_day}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the resumed game does not go on where it stood:\n  ${first_day}\n${straight}")
    endif()
    # And it ends as the uninterrupted game, to the frame. The days between may differ by a passenger or two:
    # the record leaves out the seats passengers had reserved on trains still on their way.
    summary_of(a "${straight}")
    summary_of(b "${resumed}")
    if(NOT a STREQUAL b)
        message(FATAL_ERROR "the resumed game ends otherwise than the uninterrupted one:\n  ${a}\n  ${b}\n--- uninterrupted\n${straight}\n--- resumed\n${resumed}")
    endif()
    message(STATUS "${first_day}${b}")
elseif(MODE STREQUAL "expect")
    play(output)
    summary_of(line "${output}")
    if(NOT line MATCHES "${EXPECT}")
        message(FATAL_ERROR "the summary does not match ${EXPECT}:\n${output}")
    endif()
    message(STATUS "${line}")
elseif(MODE STREQUAL "soak")
    play(output --weeks ${WEEKS} --quiet)
    summary_of(line "${output}")
    message(STATUS "${line}")
else()
    message(FATAL_ERROR "PlayCompare: unknown MODE ${MODE}")
endif()
