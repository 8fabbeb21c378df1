# CMake helpers shared by the framework, the tools, the sample game and the tests.

# zemra_code_image(NAME PACKAGE_DIR DIR SOURCES a.cpp... [CORE_BYTES FILE])
# Builds the code image NAME.so into DIR/hotcode/ against libzemra.so, with this build's flags (a
# test-mode image is sanitized like the process that loads it), and beside it the supplementary-
# metadata file of every ahead-of-time module. With CORE_BYTES, also packs the image into that
# merged code file (entry name NAME.so). The image's sources use ZEMRA_CODE_IMAGE once.
function(zemra_code_image name)
    cmake_parse_arguments(ARG "" "PACKAGE_DIR;CORE_BYTES" "SOURCES" ${ARGN})
    if(NOT ARG_PACKAGE_DIR OR NOT ARG_SOURCES)
        message(FATAL_ERROR "zemra_code_image(${name}) needs PACKAGE_DIR and SOURCES")
    endif()
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE zemra)
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
                                             LIBRARY_OUTPUT_DIRECTORY ${ARG_PACKAGE_DIR}/hotcode)
    # One metadata step per package folder, shared by its images: two steps writing the same
    # files at once would collide.
    set(stamp ${ARG_PACKAGE_DIR}/hotcode/.metadata.stamp)
    string(MAKE_C_IDENTIFIER "${ARG_PACKAGE_DIR}" folder_id)
    get_property(metadata_done GLOBAL PROPERTY zemra_metadata_${folder_id})
    if(NOT metadata_done)
        set_property(GLOBAL PROPERTY zemra_metadata_${folder_id} TRUE)
        add_custom_command(OUTPUT ${stamp}
            COMMAND zemra-aot-metadata ${ARG_PACKAGE_DIR}
            COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
            DEPENDS zemra-aot-metadata
            COMMENT "Writing the ahead-of-time metadata files into ${ARG_PACKAGE_DIR}/hotcode")
        add_custom_target(zemra_metadata_${folder_id} DEPENDS ${stamp})
    endif()
    set(outputs "")
    if(ARG_CORE_BYTES)
        add_custom_command(OUTPUT ${ARG_CORE_BYTES}
            COMMAND zemra-nrbf pack ${ARG_CORE_BYTES} ${name}.so=$<TARGET_FILE:${name}>
            DEPENDS ${name} zemra-nrbf
            COMMENT "Packing ${name}.so into ${ARG_CORE_BYTES}")
        list(APPEND outputs ${ARG_CORE_BYTES})
    endif()
    add_custom_target(${name}_package ALL DEPENDS ${outputs})
    add_dependencies(${name}_package ${name} zemra_metadata_${folder_id})
endfunction()
