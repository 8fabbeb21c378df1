# zemra-boot's tests boot the sample game and the hello game, and the hello game with LateRoot.
zemra_code_image(LateRoot PACKAGE_DIR ${CMAKE_BINARY_DIR}/apps-images SOURCES ${CMAKE_CURRENT_LIST_DIR}/code/late_root.cpp)
add_dependencies(apps_tests SampleGame_package HelloGame_package LateRoot_package boot_content)
