# Installs the build into a fresh folder, packs it with CPack's ZIP generator, and checks that
# what a user gets is a working program: the installed folder and the unpacked ZIP hold the
# same files, the command-line tool in each lists the whole catalog, and (on Linux) the window
# starts on Qt's offscreen platform and keeps its logs beside the installed executable.
#
#   cmake -DBUILD_DIR=<build folder> -DWORK_DIR=<scratch folder> -DEXPECT_TWEAKS=150
#         [-DCONFIG=<configuration>] [-DWINDOW=ON] -P check_install.cmake

foreach(variable BUILD_DIR WORK_DIR EXPECT_TWEAKS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

set(exe "")
if(CMAKE_HOST_WIN32)
    set(exe ".exe")
endif()
set(install_config "")
set(cpack_config "")
if(CONFIG)
    set(install_config --config "${CONFIG}")
    set(cpack_config -C "${CONFIG}")
endif()

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
endfunction()

# The catalog as the installed tool reports it. It runs from the scratch folder, not from its
# own, so that a tool finding its files by the working folder would be caught.
function(check_cli folder)
    execute_process(COMMAND "${folder}/keldos-optimizer-cli${exe}" list --json
        WORKING_DIRECTORY "${WORK_DIR}"
        RESULT_VARIABLE result OUTPUT_VARIABLE json ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "keldos-optimizer-cli list in ${folder} failed (${result}):\n${errors}")
    endif()
    string(JSON count ERROR_VARIABLE json_error LENGTH "${json}")
    if(json_error)
        message(FATAL_ERROR "keldos-optimizer-cli list --json printed no JSON list: ${json_error}")
    endif()
    if(NOT count EQUAL EXPECT_TWEAKS)
        message(FATAL_ERROR "keldos-optimizer-cli in ${folder} lists ${count} tweaks, "
                            "expected ${EXPECT_TWEAKS}")
    endif()
    if(NOT IS_DIRECTORY "${folder}/logs")
        message(FATAL_ERROR "keldos-optimizer-cli kept no logs/ beside itself in ${folder}")
    endif()
endfunction()

function(list_files folder out)
    file(GLOB_RECURSE files RELATIVE "${folder}" "${folder}/*")
    list(FILTER files EXCLUDE REGEX "^(config|backups|logs)/|^registry\\.json$")
    list(SORT files)
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(folder "${WORK_DIR}/installed")

# --- the install step -------------------------------------------------------------------
run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${folder}"
    ${install_config})
list_files("${folder}" installed_files)

set(required "keldos-optimizer-cli${exe}")
if(WINDOW)
    list(APPEND required "keldos-optimizer${exe}" "assets/icon.ico" "assets/fonts/LICENSE.txt")
    if(CMAKE_HOST_WIN32)
        # Qt's runtime, put there by Qt's deployment tool.
        list(APPEND required Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll qt.conf
            plugins/platforms/qwindows.dll)
    endif()
endif()
set(missing "")
foreach(file IN LISTS required)
    if(NOT EXISTS "${folder}/${file}")
        list(APPEND missing "${file}")
    endif()
endforeach()
if(WINDOW)
    set(fonts ${installed_files})
    list(FILTER fonts INCLUDE REGEX "^assets/fonts/.*\\.(otf|ttf)$")
    if(NOT fonts)
        list(APPEND missing "assets/fonts/*.otf")
    endif()
endif()
if(missing)
    list(JOIN missing "\n  " missing)
    list(JOIN installed_files "\n  " listing)
    message(FATAL_ERROR "The installed folder lacks:\n  ${missing}\nIt holds:\n  ${listing}")
endif()

check_cli("${folder}")

# --- the window, started from the installed folder -------------------------------------
# It has no way to end by itself: it counts as started when it is still running after a few
# seconds and has written its start into its own logs/ folder.
if(WINDOW AND NOT CMAKE_HOST_WIN32)
    set(ENV{QT_QPA_PLATFORM} offscreen)
    execute_process(COMMAND "${folder}/keldos-optimizer"
        WORKING_DIRECTORY "${WORK_DIR}"
        TIMEOUT 5
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result MATCHES "[Tt]imeout")
        message(FATAL_ERROR "The installed window ended on its own (${result}):\n${output}")
    endif()
    file(GLOB logs "${folder}/logs/keldos_optimizer_*.log")
    if(NOT logs)
        message(FATAL_ERROR "The installed window wrote no log into ${folder}/logs")
    endif()
    list(GET logs 0 log)
    file(READ "${log}" text)
    if(NOT text MATCHES "\\| Main +\\| Starting KELDO'S OPTIMIZER")
        message(FATAL_ERROR "The window's log ${log} does not record its start:\n${text}")
    endif()
    if(NOT EXISTS "${folder}/config")
        message(FATAL_ERROR "The installed window kept no config/ beside itself")
    endif()
endif()

# --- the ZIP ------------------------------------------------------------------------------
get_filename_component(cmake_bin "${CMAKE_COMMAND}" DIRECTORY)
set(cpack "${cmake_bin}/cpack${exe}")
run("cpack" "${cpack}" -G ZIP -B "${WORK_DIR}/package" ${cpack_config}
    --config "${BUILD_DIR}/CPackConfig.cmake")
file(GLOB zips "${WORK_DIR}/package/*.zip")
list(LENGTH zips count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} ZIP files: ${zips}")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
run("unpacking the ZIP" "${CMAKE_COMMAND}" -E chdir "${WORK_DIR}/unpacked"
    "${CMAKE_COMMAND}" -E tar xf "${zips}")
file(GLOB top RELATIVE "${WORK_DIR}/unpacked" "${WORK_DIR}/unpacked/*")
list(LENGTH top count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "The ZIP should unpack into one folder, it holds: ${top}")
endif()
set(unpacked "${WORK_DIR}/unpacked/${top}")
list_files("${unpacked}" zipped_files)
if(NOT zipped_files STREQUAL installed_files)
    set(only_installed ${installed_files})
    list(REMOVE_ITEM only_installed ${zipped_files})
    set(only_zipped ${zipped_files})
    list(REMOVE_ITEM only_zipped ${installed_files})
    message(FATAL_ERROR "The ZIP and the installed folder differ.\n"
        "Only installed: ${only_installed}\nOnly in the ZIP: ${only_zipped}")
endif()
check_cli("${unpacked}")

message(STATUS "The installed folder and ${top}.zip hold the same working program")
