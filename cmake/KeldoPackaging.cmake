# Packages of the installed program folder (KeldoInstall.cmake): a ZIP everywhere, and on
# Windows an installer as well where NSIS is present. `cpack` (or the `package` target) makes
# them from the build folder.

if(WIN32 AND NOT CMAKE_CROSSCOMPILING)
    # The Visual C++ runtime as DLLs beside the program, so the folder also runs on a machine
    # where the redistributable was never installed.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
    set(CMAKE_INSTALL_UCRT_LIBRARIES OFF)
    include(InstallRequiredSystemLibraries)
elseif(MINGW AND KELDO_SHARED_CXX_RUNTIME)
    keldo_install_mingw_cxx_runtime()
endif()

set(CPACK_PACKAGE_NAME "keldos-optimizer")
set(CPACK_PACKAGE_VENDOR "${KELDO_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Tunes Windows 10 and 11 for gaming, responsiveness and privacy")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Keldos Optimizer")
# Windows names the 64-bit x86 processor AMD64, a cross build x86_64: one name for both ZIPs.
set(keldo_package_processor "${CMAKE_SYSTEM_PROCESSOR}")
if(WIN32 AND keldo_package_processor STREQUAL "x86_64")
    set(keldo_package_processor AMD64)
endif()
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CMAKE_SYSTEM_NAME}-${keldo_package_processor}")
string(TOLOWER "${CPACK_PACKAGE_FILE_NAME}" CPACK_PACKAGE_FILE_NAME)
# The ZIP unpacks into one folder of that name: the program folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_EXECUTABLES "keldos-optimizer" "${KELDO_PRODUCT_NAME}")

set(CPACK_GENERATOR ZIP)
if(WIN32 AND NOT CMAKE_CROSSCOMPILING)
    set(program_files_x86 "ProgramFiles(x86)")
    find_program(KELDO_MAKENSIS makensis
        PATHS "$ENV{ProgramFiles}/NSIS" "$ENV{${program_files_x86}}/NSIS")
    if(KELDO_MAKENSIS)
        list(APPEND CPACK_GENERATOR NSIS)
    endif()
endif()

# The installer puts the program into the user's own programs folder: the program writes its
# settings, backups and logs beside itself, which a folder under Program Files would refuse to
# a user without administrator rights.
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\Programs")
set(CPACK_NSIS_PACKAGE_NAME "${KELDO_PRODUCT_NAME}")
set(CPACK_NSIS_DISPLAY_NAME "${KELDO_PRODUCT_NAME}")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_INSTALLED_ICON_NAME "keldos-optimizer.exe")
set(CPACK_NSIS_MUI_ICON "${KELDO_ICON_FILE}")
set(CPACK_NSIS_MUI_UNIICON "${KELDO_ICON_FILE}")
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

include(CPack)
