# CMake helpers shared by the framework, the tools, the sample game and the tests.
