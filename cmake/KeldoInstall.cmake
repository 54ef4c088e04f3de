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
# Where Debian keeps the licences of the mingw runtime (the cross build only).
set(KELDO_MINGW_DOC_DIR "/usr/share/doc" CACHE PATH "Debian's package documentation")
set(KELDO_COMMON_LICENSES_DIR "/usr/share/common-licenses" CACHE PATH "Debian's licence texts")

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
    elseif(arg_WINDOW AND MINGW)
        keldo_install_mingw_qt_runtime()
    endif()
endfunction()

# The cross build against a Qt built for mingw (scripts/build-qt-mingw.sh) has no deployment
# tool that runs here, so the Qt runtime the window loads is named here: its libraries, the
# plugins it needs (the Windows platform, the native style, the image formats of its icons and
# pictures, the TLS backends of the sign-in), a qt.conf that points Qt at plugins/, and the
# licence texts and the source notice that come with that Qt build.
function(keldo_install_mingw_qt_runtime)
    get_property(done GLOBAL PROPERTY keldo_mingw_qt_runtime_installed)
    if(done)
        return()
    endif()
    set_property(GLOBAL PROPERTY keldo_mingw_qt_runtime_installed ON)

    install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
                  $<TARGET_FILE:Qt6::Network>
            DESTINATION .)
    set(qt_plugins "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
    foreach(plugin platforms/qwindows styles/qwindowsvistastyle imageformats/qgif
                   imageformats/qico imageformats/qjpeg tls/qschannelbackend
                   tls/qcertonlybackend)
        if(NOT EXISTS "${qt_plugins}/${plugin}.dll")
            message(FATAL_ERROR "The Qt in ${QT6_INSTALL_PREFIX} has no ${plugin}.dll")
        endif()
        get_filename_component(kind "${plugin}" DIRECTORY)
        install(FILES "${qt_plugins}/${plugin}.dll" DESTINATION "plugins/${kind}")
    endforeach()
    set(qt_conf "${CMAKE_BINARY_DIR}/qt.conf")
    file(WRITE "${qt_conf}" "[Paths]\nPrefix = .\nPlugins = plugins\n")
    install(FILES "${qt_conf}" DESTINATION .)

    if(NOT IS_DIRECTORY "${QT6_INSTALL_PREFIX}/licenses")
        message(FATAL_ERROR "The Qt in ${QT6_INSTALL_PREFIX} carries no licenses/ folder: "
                            "build it with scripts/build-qt-mingw.sh")
    endif()
    install(DIRECTORY "${QT6_INSTALL_PREFIX}/licenses/" DESTINATION licenses/qt)
    install(FILES "${QT6_INSTALL_PREFIX}/SOURCE.txt" DESTINATION licenses/qt)
endfunction()

# The mingw C++ runtime as DLLs beside the programs that link it so (KELDO_SHARED_CXX_RUNTIME),
# with the texts that giving it away requires: the GCC runtime library exception that lets the
# GPL-3.0 libstdc++ and libgcc go with a program under any licence, and the winpthreads
# notice, as Debian's packages of the compiler and of mingw-w64 state them.
function(keldo_install_mingw_cxx_runtime)
    set(runtime_dlls)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
            OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
            message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
        endif()
        file(REAL_PATH "${path}" path)
        # Debian's DLLs carry their debug information (libstdc++ is 23 MB with it, 2 MB
        # without): the copies that ship are stripped of it.
        set(copy "${CMAKE_BINARY_DIR}/mingw-runtime/${dll}")
        configure_file("${path}" "${copy}" COPYONLY)
        if(CMAKE_STRIP)
            execute_process(COMMAND "${CMAKE_STRIP}" --strip-debug "${copy}"
                RESULT_VARIABLE stripped)
            if(NOT stripped EQUAL 0)
                message(FATAL_ERROR "${CMAKE_STRIP} could not strip ${copy}")
            endif()
        endif()
        list(APPEND runtime_dlls "${copy}")
    endforeach()
    install(FILES ${runtime_dlls} DESTINATION .)

    set(out "${CMAKE_BINARY_DIR}/runtime-licenses")
    file(MAKE_DIRECTORY "${out}")
    set(gcc_copyright "${KELDO_MINGW_DOC_DIR}/gcc-mingw-w64-base/copyright")
    set(mingw_copyright "${KELDO_MINGW_DOC_DIR}/mingw-w64-common/copyright")
    set(gpl3 "${KELDO_COMMON_LICENSES_DIR}/GPL-3")
    foreach(file "${gcc_copyright}" "${mingw_copyright}" "${gpl3}")
        if(NOT EXISTS "${file}")
            message(FATAL_ERROR "${file} not found: the licence of the mingw runtime DLLs")
        endif()
    endforeach()
    file(READ "${gcc_copyright}" text)
    string(FIND "${text}" "GCC RUNTIME LIBRARY EXCEPTION" begin)
    string(FIND "${text}" "requirements of the license of GCC." end)
    if(begin LESS 0 OR end LESS begin)
        message(FATAL_ERROR "${gcc_copyright} does not hold the GCC runtime library exception")
    endif()
    math(EXPR length "${end} + 35 - ${begin}")
    string(SUBSTRING "${text}" ${begin} ${length} exception)
    file(WRITE "${out}/GCC-RUNTIME-LIBRARY-EXCEPTION.txt" "${exception}\n")
    configure_file("${gpl3}" "${out}/GPL-3.0.txt" COPYONLY)
    configure_file("${gcc_copyright}" "${out}/gcc-copyright.txt" COPYONLY)
    configure_file("${mingw_copyright}" "${out}/mingw-w64-copyright.txt" COPYONLY)
    file(WRITE "${out}/README.txt" "\
libstdc++-6.dll and libgcc_s_seh-1.dll are the GCC runtime libraries: GPL-3.0 (GPL-3.0.txt)
with the GCC Runtime Library Exception 3.1 (GCC-RUNTIME-LIBRARY-EXCEPTION.txt), which allows
them to be given away with a program under any licence. gcc-copyright.txt is the copyright
file of Debian's package of the compiler they come from.

libwinpthread-1.dll is mingw-w64's winpthreads: the MIT (expat) licence and the notices in
mingw-w64-copyright.txt, the copyright file of Debian's package of mingw-w64.

The sources are Debian's packages gcc-mingw-w64 and mingw-w64 (https://deb.debian.org/debian/).
")
    install(DIRECTORY "${out}/" DESTINATION licenses/mingw-runtime)
endfunction()

function(keldo_install_assets folder)
    install(DIRECTORY "${folder}/" DESTINATION assets)
    # The font licence asks to travel with the fonts.
    if(EXISTS "${KELDO_INSTALL_FONT_LICENSE}")
        install(FILES "${KELDO_INSTALL_FONT_LICENSE}" DESTINATION assets/fonts)
    endif()
endfunction()
