# Cross toolchain for the Windows build with Debian's mingw-w64: the layers below the interface
# (platform, core, tweaks) and their tests on its own, and the window with its tests when it is
# chain-loaded by the toolchain file of a Qt built for mingw (scripts/build-qt-mingw.sh). The
# posix thread model is needed for std::thread and std::mutex.
#
# Executables are linked statically so they run under Wine (or on Windows) without mingw's DLLs
# beside them; but where Qt is in the process (KELDO_SHARED_CXX_RUNTIME), they link the C++
# runtime as Qt's DLLs do, libstdc++-6.dll and libgcc_s_seh-1.dll, so that the process holds
# one C++ runtime and not two: exceptions, allocations and streams then cross between the
# program and Qt unharmed.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT KELDO_SHARED_CXX_RUNTIME)
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()
# The choice also holds in the programs CMake compiles to probe the compiler.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELDO_SHARED_CXX_RUNTIME)

# Windows 10 is the oldest system the program supports.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00)

# The header-only libraries come from the build machine's own headers, through a folder of
# links (see KeldoHeaderOnly.cmake), never through its whole include folder.
set(KELDO_HEADER_ONLY_LIBRARIES ON)
set(KELDO_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources for the cross build")
