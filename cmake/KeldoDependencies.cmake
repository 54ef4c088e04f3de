# Finds the libraries every layer needs. The mingw-w64 build and the Linux build with a
# self-contained command-line tool use header-only forms of nlohmann-json, spdlog and fmt from
# a folder of links (KeldoHeaderOnly.cmake).

find_package(Threads REQUIRED)

# On Linux the command-line tool carries the C++ runtime in itself: loading the shared one
# costs more than a millisecond at every start, a good part of a quick command. No library it
# uses may then bring in the shared runtime, so spdlog and fmt are used header-only, as in the
# cross build.
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    option(KELDO_STATIC_CLI_RUNTIME "Link the command-line tool with the C++ runtime built in" ON)
endif()
if(KELDO_STATIC_CLI_RUNTIME)
    set(KELDO_HEADER_ONLY_LIBRARIES ON)
endif()

if(KELDO_HEADER_ONLY_LIBRARIES)
    include(KeldoHeaderOnly)
else()
    find_package(nlohmann_json 3.10 REQUIRED)
    if(NOT TARGET spdlog::spdlog_header_only)
        find_package(spdlog REQUIRED)
    endif()
endif()

if(NOT WIN32)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
endif()
