# Draws the bitmap atlases that start-up loads ("Atlases/sprites" with its element table, once per resolution
# level in Atlases/sd and Atlases/hd, and the images "Atlases/tint", "Atlases/vignette", "Atlases/loading") into
# <resources>/Atlases with the atlas baker, which draws them from the game's own vector shapes; and the batched
# passengers' texture <resources>/passengers.png.
set(QUELMIR_ATLAS_FILES
    ${QUELMIR_RESOURCE_DIR}/Atlases/sd/sprites.png
    ${QUELMIR_RESOURCE_DIR}/Atlases/sd/sprites.json
    ${QUELMIR_RESOURCE_DIR}/Atlases/hd/sprites.png
    ${QUELMIR_RESOURCE_DIR}/Atlases/hd/sprites.json
    ${QUELMIR_RESOURCE_DIR}/Atlases/tint.png
    ${QUELMIR_RESOURCE_DIR}/Atlases/vignette.png
    ${QUELMIR_RESOURCE_DIR}/Atlases/loading.png
    ${QUELMIR_RESOURCE_DIR}/passengers.png)
add_custom_command(OUTPUT ${QUELMIR_ATLAS_FILES}
                   COMMAND quelmir-atlasbaker ${QUELMIR_RESOURCE_DIR}
                   DEPENDS quelmir-atlasbaker
                   COMMENT "Baking the atlases" VERBATIM)
# The edition's own pictures (the achievement panel's two icon atlases and the age-rating badge) into
# <resources>/K4XImages, drawn by the edition-images tool.
set(QUELMIR_EDITION_IMAGE_FILES)
foreach(name Ach_IconsAtlas Ach_InfoAltas AgeRatingLogo)
    list(APPEND QUELMIR_EDITION_IMAGE_FILES ${QUELMIR_RESOURCE_DIR}/K4XImages/${name}.png
         ${QUELMIR_RESOURCE_DIR}/K4XImages/${name}.json)
endforeach()
add_custom_command(OUTPUT ${QUELMIR_EDITION_IMAGE_FILES}
                   COMMAND quelmir-editionimages ${QUELMIR_RESOURCE_DIR}
                   DEPENDS quelmir-editionimages
                   COMMENT "Drawing the edition's pictures" VERBATIM)
add_custom_target(quelmir_atlases ALL DEPENDS ${QUELMIR_ATLAS_FILES} ${QUELMIR_EDITION_IMAGE_FILES})
add_dependencies(quelmir quelmir_atlases)

# The tests read the baked atlases: once every target exists, make them wait for the baking.
function(quelmir_atlases_before_tests)
    if(TARGET quelmir_tests)
        add_dependencies(quelmir_tests quelmir_atlases)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quelmir_atlases_before_tests)
