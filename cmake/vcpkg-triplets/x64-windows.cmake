# vcpkg's standard x64-windows triplet, with one change: spdlog takes file names as UTF-16, so
# the daily log file opens in a program folder whose name the ANSI code page cannot hold.
set(VCPKG_TARGET_ARCHITECTURE x64)
set(VCPKG_CRT_LINKAGE dynamic)
set(VCPKG_LIBRARY_LINKAGE dynamic)

if(PORT STREQUAL "spdlog")
    set(SPDLOG_WCHAR_FILENAMES ON)
endif()
