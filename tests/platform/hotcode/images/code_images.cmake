# The code images of the hot-code tests, built into build/<mode>/test-package/hotcode/.
set(dir ${CMAKE_CURRENT_LIST_DIR})
set(package ${CMAKE_BINARY_DIR}/test-package)
zemra_code_image(TestGood PACKAGE_DIR ${package} SOURCES ${dir}/good_image.cpp
                 CORE_BYTES ${package}/core.bytes)
zemra_code_image(TestThrowing PACKAGE_DIR ${package} SOURCES ${dir}/throwing_image.cpp)
zemra_code_image(TestNoEntry PACKAGE_DIR ${package} SOURCES ${dir}/no_entry_image.cpp)
zemra_code_image(TestHanging PACKAGE_DIR ${package} SOURCES ${dir}/hanging_image.cpp)
zemra_code_image(TestCrashing PACKAGE_DIR ${package} SOURCES ${dir}/crashing_image.cpp)
if(TARGET platform_hotcode_tests) # not in the thread-sanitizer build
    add_dependencies(platform_hotcode_tests TestGood_package TestThrowing_package TestNoEntry_package
                     TestHanging_package TestCrashing_package)
endif()
