# Compiles every built-in city source (assets/sources/cities/<cacheId>.json) into its binary city file
# <resources>/Cities/<cacheId>.bytes with the content tool. The tool reads the themes from the resource root,
# so the copied content comes first.
file(GLOB QUELMIR_CITY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sources/cities/*.json)
set(QUELMIR_CITY_FILES)
foreach(source ${QUELMIR_CITY_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    set(out ${QUELMIR_RESOURCE_DIR}/Cities/${name}.bytes)
    add_custom_command(OUTPUT ${out}
                       COMMAND quelmir-citycompiler ${source} ${out} ${QUELMIR_RESOURCE_DIR}
                       DEPENDS quelmir-citycompiler ${source} ${QUELMIR_COPIED_ASSETS}
                       COMMENT "Compiling city ${name}" VERBATIM)
    list(APPEND QUELMIR_CITY_FILES ${out})
endforeach()
add_custom_target(quelmir_cities ALL DEPENDS ${QUELMIR_CITY_FILES})
add_dependencies(quelmir quelmir_cities)
