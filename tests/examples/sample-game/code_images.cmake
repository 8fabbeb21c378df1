# The sample game's tests run its code (the library beside its image) over the content and tables
# the build assembled.
target_link_libraries(examples_sample-game_tests PRIVATE sample_game_code)
add_dependencies(examples_sample-game_tests SampleGame_content)
