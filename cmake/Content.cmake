# Copies the authored JSON/text content of assets/ into the resource root. Content that needs a tool to build
# (cities, fonts, atlases, sample bank) adds its own rules in tools/ and depends on quelmir_content.
file(GLOB_RECURSE QUELMIR_TEXT_ASSETS CONFIGURE_DEPENDS
     RELATIVE ${CMAKE_SOURCE_DIR}/assets
     ${CMAKE_SOURCE_DIR}/assets/*.json ${CMAKE_SOURCE_DIR}/assets/*.txt)
set(QUELMIR_COPIED_ASSETS)
foreach(asset ${QUELMIR_TEXT_ASSETS})
    # Sources that a tool compiles (city sources) live under assets/sources and are not copied.
    if(asset MATCHES "^sources/")
        continue()
    endif()
    set(out ${QUELMIR_RESOURCE_DIR}/${asset})
    add_custom_command(OUTPUT ${out}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/assets/${asset} ${out}
                       DEPENDS ${CMAKE_SOURCE_DIR}/assets/${asset}
                       COMMENT "Copying ${asset}" VERBATIM)
    list(APPEND QUELMIR_COPIED_ASSETS ${out})
endforeach()
add_custom_target(quelmir_content ALL DEPENDS ${QUELMIR_COPIED_ASSETS})
