# Windows resources for the program's executables: the version block that Explorer shows in a
# file's properties, the program icon and the application manifest. One template serves every
# executable; CMake fills it from the project version and the arguments below.
#
#   keldo_windows_resources(<target> DESCRIPTION <text> [WINDOW])
#
# WINDOW marks the windowed program: its manifest declares per-monitor DPI awareness (v2), so
# Windows leaves the scaling to Qt instead of stretching a bitmap of the window. Elsewhere than
# on Windows the call does nothing.
#
# The manifest does not make UTF-8 the process's ANSI code page. The program calls only the
# UTF-16 ("W") Win32 functions and converts to and from UTF-8 itself, so nothing depends on
# it; and that setting would also turn GetOEMCP() into UTF-8, while the output of sc, netsh,
# ipconfig and powershell, which the process runner decodes with GetOEMCP(), stays in the
# console's OEM code page.

set(KELDO_PRODUCT_NAME "KELDO'S OPTIMIZER")
set(KELDO_COMPANY_NAME "Keldo")
# The file descriptions: Explorer shows them in the file's properties, Task Manager as the
# process's name.
set(KELDO_WINDOW_DESCRIPTION "KELDO'S OPTIMIZER")
set(KELDO_CLI_DESCRIPTION "KELDO'S OPTIMIZER command-line tool")
set(KELDO_ICON_FILE "${CMAKE_SOURCE_DIR}/assets/icon.ico")
set(KELDO_WINDOWS_TEMPLATE_DIR "${CMAKE_CURRENT_LIST_DIR}/windows")

if(WIN32)
    enable_language(RC)
endif()

function(keldo_windows_resources target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOW" "DESCRIPTION" "")
    if(NOT arg_DESCRIPTION)
        message(FATAL_ERROR "keldo_windows_resources(${target}): DESCRIPTION is required")
    endif()
    if(NOT WIN32)
        return()
    endif()

    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
        set(output_name ${target})
    endif()

    # VERSIONINFO wants four numbers; the project version may have fewer.
    set(version_numbers)
    foreach(part MAJOR MINOR PATCH TWEAK)
        if("${PROJECT_VERSION_${part}}" STREQUAL "")
            list(APPEND version_numbers 0)
        else()
            list(APPEND version_numbers ${PROJECT_VERSION_${part}})
        endif()
    endforeach()
    list(JOIN version_numbers "," KELDO_RC_VERSION_NUMBERS)

    set(KELDO_RC_VERSION_TEXT "${PROJECT_VERSION}")
    set(KELDO_RC_DESCRIPTION "${arg_DESCRIPTION}")
    set(KELDO_RC_INTERNAL_NAME "${output_name}")
    set(KELDO_RC_ORIGINAL_FILENAME "${output_name}.exe")
    # Quotes inside an .rc string are doubled; none of the texts may hold a line break.
    foreach(text KELDO_RC_DESCRIPTION KELDO_PRODUCT_NAME KELDO_COMPANY_NAME)
        string(REPLACE "\"" "\"\"" ${text}_RC "${${text}}")
    endforeach()
    string(REPLACE "&" "&amp;" KELDO_MANIFEST_DESCRIPTION "${arg_DESCRIPTION}")
    string(REPLACE "<" "&lt;" KELDO_MANIFEST_DESCRIPTION "${KELDO_MANIFEST_DESCRIPTION}")
    if(arg_WINDOW)
        set(KELDO_MANIFEST_WINDOW_SETTINGS [=[
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>
    </windowsSettings>
  </application>
]=])
    else()
        set(KELDO_MANIFEST_WINDOW_SETTINGS "")
    endif()

    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
    set(KELDO_RC_MANIFEST_FILE "${folder}/${output_name}.exe.manifest")
    configure_file("${KELDO_WINDOWS_TEMPLATE_DIR}/program.manifest.in"
        "${KELDO_RC_MANIFEST_FILE}" @ONLY NEWLINE_STYLE UNIX)
    configure_file("${KELDO_WINDOWS_TEMPLATE_DIR}/program.rc.in" "${folder}/${output_name}.rc"
        @ONLY NEWLINE_STYLE UNIX)
    target_sources(${target} PRIVATE "${folder}/${output_name}.rc")
    # The .rc includes files the resource compiler cannot tell the build about.
    set_property(SOURCE "${folder}/${output_name}.rc" APPEND PROPERTY OBJECT_DEPENDS
        "${KELDO_RC_MANIFEST_FILE}" "${KELDO_ICON_FILE}")
    if(MSVC)
        # The manifest comes from the .rc; a second one from the linker would clash with it.
        target_link_options(${target} PRIVATE /MANIFEST:NO)
    endif()
endfunction()
