# The sample game: its code image, its config tables (written from tables/*.csv), its content
# folder (content/ plus the tables) and its project file, all under <build>/sample-game/ with the
# paths of this build. zemra-boot publishes it from there by default; so can `zemra-publish`.
set(SAMPLE_GAME_SRC ${CMAKE_CURRENT_LIST_DIR})
set(SAMPLE_GAME_DIR ${CMAKE_BINARY_DIR}/sample-game)
set(SAMPLE_GAME_CODE ${SAMPLE_GAME_SRC}/code/game_module.cpp ${SAMPLE_GAME_SRC}/code/idle_game.cpp
                     ${SAMPLE_GAME_SRC}/code/main_window.cpp ${SAMPLE_GAME_SRC}/code/server_calls.cpp)
zemra_code_image(SampleGame PACKAGE_DIR ${SAMPLE_GAME_DIR} SOURCES ${SAMPLE_GAME_CODE} ${SAMPLE_GAME_SRC}/code/image.cpp)
# The same code as a library, for the game's tests and benchmark.
add_library(sample_game_code STATIC ${SAMPLE_GAME_CODE})
target_include_directories(sample_game_code PUBLIC ${SAMPLE_GAME_SRC}/code)
target_link_libraries(sample_game_code PUBLIC zemra)

add_executable(sample-game-tables ${SAMPLE_GAME_SRC}/tables/write_tables.cpp)
target_link_libraries(sample-game-tables PRIVATE zemra)
set(SAMPLE_GAME_CONTENT ${SAMPLE_GAME_DIR}/content)
file(GLOB_RECURSE sample_content CONFIGURE_DEPENDS ${SAMPLE_GAME_SRC}/content/*)
set(sample_stamp ${SAMPLE_GAME_DIR}/content.stamp)
add_custom_command(OUTPUT ${sample_stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${SAMPLE_GAME_CONTENT}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${SAMPLE_GAME_SRC}/content ${SAMPLE_GAME_CONTENT}
    COMMAND sample-game-tables ${SAMPLE_GAME_SRC}/tables ${SAMPLE_GAME_CONTENT}/Config
    COMMAND ${CMAKE_COMMAND} -E touch ${sample_stamp}
    DEPENDS sample-game-tables ${sample_content} ${SAMPLE_GAME_SRC}/tables/upgrades.csv ${SAMPLE_GAME_SRC}/tables/props.csv
    COMMENT "Writing the sample game's content folder")
add_custom_target(SampleGame_content DEPENDS ${sample_stamp})
add_dependencies(SampleGame_package SampleGame_content)

set(SAMPLE_GAME_IMAGE ${SAMPLE_GAME_DIR}/hotcode/SampleGame.so)
configure_file(${SAMPLE_GAME_SRC}/game.json.in ${SAMPLE_GAME_DIR}/game.json @ONLY)
