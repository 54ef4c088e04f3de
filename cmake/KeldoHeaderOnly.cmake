# nlohmann-json, spdlog and fmt as header-only libraries (the cross build, and the Linux build
# whose command-line tool has the C++ runtime built in). The headers of the build machine are
# reached through a folder that holds links to just these three, so that no other header of
# the build machine (its C library above all) can leak into a Windows build.

set(KELDO_HOST_INCLUDE_DIR "/usr/include" CACHE PATH "Where the header-only libraries are installed")
set(keldo_header_links "${CMAKE_BINARY_DIR}/header-only-include")
file(MAKE_DIRECTORY "${keldo_header_links}")
foreach(library nlohmann spdlog fmt)
    if(NOT EXISTS "${KELDO_HOST_INCLUDE_DIR}/${library}")
        message(FATAL_ERROR "${library} headers not found in ${KELDO_HOST_INCLUDE_DIR}")
    endif()
    if(NOT EXISTS "${keldo_header_links}/${library}")
        file(CREATE_LINK "${KELDO_HOST_INCLUDE_DIR}/${library}" "${keldo_header_links}/${library}"
            SYMBOLIC)
    endif()
endforeach()

add_library(keldo_header_only INTERFACE)
target_include_directories(keldo_header_only SYSTEM INTERFACE "${keldo_header_links}")

add_library(nlohmann_json::nlohmann_json ALIAS keldo_header_only)

# Debian's spdlog uses the external fmt, which stays header-only; spdlog itself is compiled
# once, into a library of its own, instead of again in every file that logs.
# Log file names are wide strings on Windows, so any folder name works.
add_library(keldo_spdlog STATIC "${CMAKE_CURRENT_LIST_DIR}/spdlog_library.cpp")
target_link_libraries(keldo_spdlog PUBLIC keldo_header_only Threads::Threads)
target_compile_definitions(keldo_spdlog PUBLIC FMT_HEADER_ONLY SPDLOG_COMPILED_LIB
    $<$<PLATFORM_ID:Windows>:SPDLOG_WCHAR_FILENAMES>)
add_library(spdlog::spdlog ALIAS keldo_spdlog)
add_library(spdlog::spdlog_header_only ALIAS keldo_spdlog)
