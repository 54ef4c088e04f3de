# The program folder a user gets from `cmake --install`: the window and the command-line tool
# side by side at the top, assets/ beside them, and on Windows every library they need. The
# program keeps config/, backups/ and logs/ beside its executable, so the installed folder is
# the program and can be moved or unpacked anywhere the user may write.
#
#   keldo_install_program(<target> [WINDOW])   an executable; WINDOW adds Qt's runtime on Windows
#   keldo_install_assets(<folder>)             the prepared assets/ folder (fonts, icons)
#
# KELDO_RUNTIME_DIRS may name more folders to take DLLs from on Windows; vcpkg's and Qt's are
# searched anyway.

set(KELDO_INSTALL_FONT_LICENSE "${CMAKE_SOURCE_DIR}/assets/fonts/LICENSE.txt")

function(keldo_install_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOW" "" "")
    if(WIN32 AND NOT CMAKE_CROSSCOMPILING)
        # The libraries from vcpkg (or wherever Qt came from) that the executable loads, found
        # by walking its imports; the system's own DLLs stay out.
        set(search_dirs ${KELDO_RUNTIME_DIRS})
        if(VCPKG_INSTALLED_DIR AND VCPKG_TARGET_TRIPLET)
            list(APPEND search_dirs "${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin")
        endif()
        if(QT6_INSTALL_PREFIX)
            list(APPEND search_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
        endif()
        install(TARGETS ${target}
            RUNTIME_DEPENDENCIES
                PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
                POST_EXCLUDE_REGEXES "[/\\\\][Ss][Yy][Ss][Tt][Ee][Mm]32[/\\\\]"
                    "[/\\\\][Ss][Yy][Ss][Ww][Oo][Ww]64[/\\\\]"
                DIRECTORIES ${search_dirs}
            RUNTIME DESTINATION .)
    else()
        install(TARGETS ${target} RUNTIME DESTINATION .)
    endif()

    if(arg_WINDOW AND WIN32 AND NOT CMAKE_CROSSCOMPILING)
        if(Qt6_VERSION VERSION_LESS 6.5)
            message(FATAL_ERROR "Installing the program on Windows needs Qt 6.5 or later "
                                "(found ${Qt6_VERSION})")
        endif()
        # Qt's libraries go beside the executable and its plugins (the Windows platform,
        # styles, image formats, TLS backends) to plugins/, with a qt.conf beside the
        # executable that points there; the QT_DEPLOY_* folders say where that qt.conf goes.
        # The C++ runtime comes from InstallRequiredSystemLibraries (KeldoPackaging.cmake) as
        # DLLs, not as an installer to run.
        qt_generate_deploy_script(TARGET ${target} OUTPUT_SCRIPT deploy_script CONTENT "
set(QT_DEPLOY_BIN_DIR .)
set(QT_DEPLOY_LIB_DIR .)
set(QT_DEPLOY_PLUGINS_DIR plugins)
qt_deploy_runtime_dependencies(
    EXECUTABLE \"$<TARGET_FILE:${target}>\"
    BIN_DIR .
    LIB_DIR .
    PLUGINS_DIR plugins
    GENERATE_QT_CONF
    NO_TRANSLATIONS
    NO_COMPILER_RUNTIME
)")
        install(SCRIPT "${deploy_script}")
    endif()
endfunction()

function(keldo_install_assets folder)
    install(DIRECTORY "${folder}/" DESTINATION assets)
    # The font licence asks to travel with the fonts.
    if(EXISTS "${KELDO_INSTALL_FONT_LICENSE}")
        install(FILES "${KELDO_INSTALL_FONT_LICENSE}" DESTINATION assets/fonts)
    endif()
endfunction()
