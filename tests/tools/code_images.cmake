# The publisher's tests pack the hot-code tests' image into the trees they publish.
add_dependencies(tools_tests TestGood_package)
add_dependencies(tools_publisher_tests TestGood_package)
