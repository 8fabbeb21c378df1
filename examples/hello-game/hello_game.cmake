# The hello game: its code image and its project file, written into <build>/hello-game/ with the
# paths of this build (zemra-boot publishes it from there; so can `zemra-publish`).
set(HELLO_GAME_DIR ${CMAKE_BINARY_DIR}/hello-game)
zemra_code_image(HelloGame PACKAGE_DIR ${HELLO_GAME_DIR} SOURCES ${CMAKE_CURRENT_LIST_DIR}/code/hello_game.cpp)
set(HELLO_GAME_CONTENT ${CMAKE_CURRENT_LIST_DIR}/content)
set(HELLO_GAME_IMAGE ${HELLO_GAME_DIR}/hotcode/HelloGame.so)
configure_file(${CMAKE_CURRENT_LIST_DIR}/game.json.in ${HELLO_GAME_DIR}/game.json @ONLY)
