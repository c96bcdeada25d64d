# The core sample bank, synthesised at build time from its manifest by quelmir-banksynth, together with the
# table that declares it to the game (AudioDatabaseLoader::CreateBanks, compiled into quelmir_core). The bank is
# made again only when the manifest or the tool changes.
#
# The synthesiser stands apart from the game's library, which compiles what it writes, and is always built
# optimised and without sanitizers, so that every preset makes the bank in a second or two.
add_executable(quelmir-banksynth ${CMAKE_SOURCE_DIR}/tools/banksynth/BankSynth.cpp)
target_link_libraries(quelmir-banksynth PRIVATE quelmir_warnings Threads::Threads)
target_compile_options(quelmir-banksynth PRIVATE -O2)
set_target_properties(quelmir-banksynth PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(QUELMIR_BANK_MANIFEST ${CMAKE_SOURCE_DIR}/assets/sources/sounds/core.manifest)
set(QUELMIR_BANK_FILE ${QUELMIR_RESOURCE_DIR}/Sounds/24000/core.raw.bytes)
set(QUELMIR_BANK_TABLE ${CMAKE_BINARY_DIR}/generated/music/AudioDatabaseLoader.cpp)
add_custom_command(OUTPUT ${QUELMIR_BANK_FILE} ${QUELMIR_BANK_TABLE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${QUELMIR_RESOURCE_DIR}/Sounds/24000
                           ${CMAKE_BINARY_DIR}/generated/music
                   COMMAND quelmir-banksynth ${QUELMIR_BANK_MANIFEST} ${QUELMIR_BANK_FILE} ${QUELMIR_BANK_TABLE}
                   DEPENDS quelmir-banksynth ${QUELMIR_BANK_MANIFEST}
                   COMMENT "Synthesising the sample bank" VERBATIM)
target_sources(quelmir_core PRIVATE ${QUELMIR_BANK_TABLE})
add_custom_target(quelmir_bank ALL DEPENDS ${QUELMIR_BANK_FILE})
add_dependencies(quelmir quelmir_bank)
