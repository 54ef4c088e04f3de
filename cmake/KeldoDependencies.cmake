# Finds the libraries every layer needs. The mingw-w64 build uses header-only forms of
# nlohmann-json, spdlog and fmt from a folder of links (KeldoHeaderOnly.cmake).

find_package(Threads REQUIRED)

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
