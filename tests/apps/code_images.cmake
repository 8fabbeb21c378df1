# zemra-boot's tests boot the sample game and the hello game.
add_dependencies(apps_tests SampleGame_package HelloGame_package boot_content)
