# The boot's built-in content, built into <build>/boot-resources (the package's resources folder
# of the boot): the UI packages through zemra-uipack, the boot texts as they are.
set(ZEMRA_BOOT_RESOURCES ${CMAKE_BINARY_DIR}/boot-resources)
set(boot_content_outputs "")
foreach(package UI_HotfixLoad UI_HotfixBg)
    set(src ${CMAKE_SOURCE_DIR}/content/boot/${package}.json)
    set(out ${ZEMRA_BOOT_RESOURCES}/${package}_fui.bytes)
    add_custom_command(OUTPUT ${out}
        COMMAND zemra-uipack ${src} --out ${ZEMRA_BOOT_RESOURCES}
        DEPENDS zemra-uipack ${src}
        COMMENT "Building the boot UI package ${package}" VERBATIM)
    list(APPEND boot_content_outputs ${out})
endforeach()
add_custom_command(OUTPUT ${ZEMRA_BOOT_RESOURCES}/HotUpdateLang.json
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/content/boot/HotUpdateLang.json ${ZEMRA_BOOT_RESOURCES}/
    DEPENDS ${CMAKE_SOURCE_DIR}/content/boot/HotUpdateLang.json VERBATIM)
list(APPEND boot_content_outputs ${ZEMRA_BOOT_RESOURCES}/HotUpdateLang.json)
add_custom_target(boot_content ALL DEPENDS ${boot_content_outputs})
