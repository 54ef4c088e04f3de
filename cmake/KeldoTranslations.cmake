# The window's translations: translations/*.ts compiled with the build machine's lrelease
# (also for the Windows build, whose Qt has no translation tools) and embedded with Qt's own
# German texts as the resource :/translations/.

# Folders of the build machine also in a cross build, never of the target's root.
find_program(KELDO_LRELEASE NAMES lrelease lrelease-qt6
    PATHS /usr/lib/qt6/bin /usr/lib/qt6/libexec NO_CMAKE_FIND_ROOT_PATH)
find_program(KELDO_LUPDATE NAMES lupdate lupdate-qt6
    PATHS /usr/lib/qt6/bin /usr/lib/qt6/libexec NO_CMAKE_FIND_ROOT_PATH)
find_file(KELDO_QTBASE_DE_QM qtbase_de.qm
    PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

set(KELDO_TRANSLATIONS_DIR ${PROJECT_SOURCE_DIR}/translations)
set(KELDO_TS_FILES ${KELDO_TRANSLATIONS_DIR}/keldo_de.ts ${KELDO_TRANSLATIONS_DIR}/keldo_en.ts)

function(keldo_add_translations target)
    if(NOT KELDO_LRELEASE)
        message(FATAL_ERROR "lrelease not found (Debian package qt6-l10n-tools)")
    endif()
    if(NOT KELDO_QTBASE_DE_QM)
        message(FATAL_ERROR "qtbase_de.qm not found (Debian package qt6-translations-l10n)")
    endif()
    set(qm_dir ${CMAKE_CURRENT_BINARY_DIR}/translations)
    set(qm_files)
    foreach(ts ${KELDO_TS_FILES})
        get_filename_component(name ${ts} NAME_WE)
        add_custom_command(OUTPUT ${qm_dir}/${name}.qm
            COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
            COMMAND ${KELDO_LRELEASE} -silent ${ts} -qm ${qm_dir}/${name}.qm
            DEPENDS ${ts} VERBATIM)
        list(APPEND qm_files ${qm_dir}/${name}.qm)
    endforeach()
    add_custom_command(OUTPUT ${qm_dir}/qtbase_de.qm
        COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KELDO_QTBASE_DE_QM} ${qm_dir}/qtbase_de.qm
        DEPENDS ${KELDO_QTBASE_DE_QM} VERBATIM)
    list(APPEND qm_files ${qm_dir}/qtbase_de.qm)
    qt_add_resources(${target} keldo_translations PREFIX /translations BASE ${qm_dir}
        FILES ${qm_files})
endfunction()
