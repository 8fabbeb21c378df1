# The boot's code-stage tests load the real test image packed by the hot-code tests.
add_dependencies(boot_tests TestGood_package)
