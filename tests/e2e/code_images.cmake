# The end-to-end tests publish the game zemra-boot embeds, and add this image in a hot update.
zemra_code_image(E2EPatch PACKAGE_DIR ${CMAKE_BINARY_DIR}/e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/code/e2e_patch.cpp)
add_dependencies(e2e_tests E2EPatch_package SampleGame_package sample-game-tables boot_content)
