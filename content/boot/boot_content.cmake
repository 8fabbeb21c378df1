# The boot's built-in content, built into <build>/boot-resources (the package's resources folder
# of the boot): the UI packages through zemra-uipack, the boot texts and the boot scene as they are.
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
foreach(file HotUpdateLang.json Boot.scene)
    add_custom_command(OUTPUT ${ZEMRA_BOOT_RESOURCES}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/content/boot/${file} ${ZEMRA_BOOT_RESOURCES}/
        DEPENDS ${CMAKE_SOURCE_DIR}/content/boot/${file} VERBATIM)
    list(APPEND boot_content_outputs ${ZEMRA_BOOT_RESOURCES}/${file})
endforeach()
add_custom_target(boot_content ALL DEPENDS ${boot_content_outputs})
