# zemra-boot's tests boot the hello game.
add_dependencies(apps_tests HelloGame_package boot_content)
