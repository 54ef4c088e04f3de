# Fails when a file of the interface includes one of a folder above its own. The folders stack
# app -> shell -> pages -> tweaks -> widgets -> support -> style: each may include the folders
# after it and its own, never one before it.
#
#   cmake -DUI_DIR=<src/ui> -P check_folder_order.cmake
set(order app shell pages tweaks widgets support style)
set(failures "")
foreach(from ${order})
    list(FIND order ${from} from_rank)
    file(GLOB files "${UI_DIR}/${from}/*.h" "${UI_DIR}/${from}/*.cpp")
    foreach(file ${files})
        file(STRINGS "${file}" includes REGEX "^#include \"ui/[a-z_]+/")
        foreach(line ${includes})
            string(REGEX REPLACE "^#include \"ui/([a-z_]+)/.*" "\\1" to "${line}")
            list(FIND order ${to} to_rank)
            if(to_rank GREATER_EQUAL 0 AND to_rank LESS from_rank)
                file(RELATIVE_PATH shown "${UI_DIR}" "${file}")
                string(APPEND failures "  ${shown}: ${line}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "Includes that run up the interface's folders "
                        "(app -> shell -> pages -> tweaks -> widgets -> support -> style):\n"
                        "${failures}")
endif()
message(STATUS "The interface's folders stack")
