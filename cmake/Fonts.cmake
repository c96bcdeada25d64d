# Bakes the bitmap fonts (glyph sheets, their configurations and the alpha-only pages, for both resolution
# levels and every character set the locale files declare) and copies the dynamic font's faces, from the
# freely licensed font packages (fonts-texgyre, fonts-noto-core, fonts-noto-cjk), with quelmir-fontbaker.
# The bake runs again only when the baker, a locale file or a face changes (a stamp file stands for its output).
set(QUELMIR_FONT_DIRS /usr/share/texmf/fonts/opentype/public/tex-gyre /usr/share/fonts/opentype/texgyre
    /usr/share/fonts/truetype/noto /usr/share/fonts/opentype/noto)
set(QUELMIR_FONT_FACES
    "heros-regular texgyreheros-regular.otf" "heros-bold texgyreheros-bold.otf"
    "notosans-regular NotoSans-Regular.ttf" "notosans-bold NotoSans-Bold.ttf"
    "arabic-regular NotoSansArabic-Regular.ttf" "arabic-bold NotoSansArabic-Bold.ttf"
    "hebrew-regular NotoSansHebrew-Regular.ttf" "hebrew-bold NotoSansHebrew-Bold.ttf"
    "thai-regular NotoSansThai-Regular.ttf" "thai-bold NotoSansThai-Bold.ttf"
    "devanagari-regular NotoSansDevanagari-Regular.ttf" "devanagari-bold NotoSansDevanagari-Bold.ttf"
    "armenian-regular NotoSansArmenian-Regular.ttf" "armenian-bold NotoSansArmenian-Bold.ttf"
    "georgian-regular NotoSansGeorgian-Regular.ttf" "georgian-bold NotoSansGeorgian-Bold.ttf"
    "ethiopic-regular NotoSansEthiopic-Regular.ttf" "ethiopic-bold NotoSansEthiopic-Bold.ttf"
    "cjk-regular NotoSansCJK-Regular.ttc" "cjk-bold NotoSansCJK-Bold.ttc")
set(QUELMIR_FONT_TABLE_TEXT "")
set(QUELMIR_FONT_FILES)
foreach(entry ${QUELMIR_FONT_FACES})
    separate_arguments(pair UNIX_COMMAND "${entry}")
    list(GET pair 0 key)
    list(GET pair 1 file)
    find_file(QUELMIR_FACE_${key} ${file} PATHS ${QUELMIR_FONT_DIRS} NO_DEFAULT_PATH)
    if(NOT QUELMIR_FACE_${key})
        message(FATAL_ERROR "The font ${file} is missing: install fonts-texgyre, fonts-noto-core and fonts-noto-cjk "
                            "(scripts/setup.sh).")
    endif()
    string(APPEND QUELMIR_FONT_TABLE_TEXT "${key} ${QUELMIR_FACE_${key}}\n")
    list(APPEND QUELMIR_FONT_FILES ${QUELMIR_FACE_${key}})
endforeach()
set(QUELMIR_FONT_TABLE ${CMAKE_BINARY_DIR}/font-faces.txt)
file(CONFIGURE OUTPUT ${QUELMIR_FONT_TABLE} CONTENT "${QUELMIR_FONT_TABLE_TEXT}")

file(GLOB QUELMIR_LOCALE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/Locales/*.json)
# Folders (or single files) of content the game draws in static fonts outside the locale tables: every file in
# them goes into the character sets (a folder added here, or a file added to one, is baked in). The edition's
# achievement panel shows its texts, its Chinese titles and the fixed lines of its code (Achievements/DLC01's
# "PanelTexts.txt").
set(QUELMIR_FONT_TEXT_FOLDERS Credits Changelog Achievements AchievementIdEnToCh.txt)
set(QUELMIR_FONT_TEXT_SOURCES)
foreach(folder ${QUELMIR_FONT_TEXT_FOLDERS})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/assets/${folder})
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/${folder}/*)
    else()
        set(sources ${CMAKE_SOURCE_DIR}/assets/${folder})
    endif()
    list(APPEND QUELMIR_FONT_TEXT_SOURCES ${sources})
endforeach()
set(QUELMIR_FONT_STAMP ${QUELMIR_RESOURCE_DIR}/Atlases/mobile/fonts.stamp)
add_custom_command(OUTPUT ${QUELMIR_FONT_STAMP}
                   COMMAND quelmir-fontbaker ${QUELMIR_RESOURCE_DIR} ${QUELMIR_FONT_TABLE} ${QUELMIR_FONT_TEXT_FOLDERS}
                   COMMAND ${CMAKE_COMMAND} -E touch ${QUELMIR_FONT_STAMP}
                   DEPENDS quelmir-fontbaker ${QUELMIR_LOCALE_SOURCES} ${QUELMIR_FONT_FILES} ${QUELMIR_FONT_TABLE}
                           ${QUELMIR_FONT_TEXT_SOURCES} ${QUELMIR_COPIED_ASSETS}
                   COMMENT "Baking the fonts" VERBATIM)
add_custom_target(quelmir_fonts ALL DEPENDS ${QUELMIR_FONT_STAMP})
add_dependencies(quelmir quelmir_fonts)

# The tests and the player read the baked fonts: once every target exists, make them wait for the baking.
function(quelmir_fonts_before_users)
    foreach(target quelmir_tests quelmir-play quelmir-gallery bench_fonts)
        if(TARGET ${target})
            add_dependencies(${target} quelmir_fonts)
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quelmir_fonts_before_users)
