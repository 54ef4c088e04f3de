# Fails when a text of the window has no finished translation: runs the project's update of the
# translation files on copies (the repository's files stay as they are) and reports every entry
# lupdate leaves unfinished, which is also what a text new to the sources becomes.
#
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -DLUPDATE=<lupdate>
#         -P check_translations.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${SOURCE_DIR}/translations/keldo_de.ts ${SOURCE_DIR}/translations/keldo_en.ts
     DESTINATION ${WORK_DIR})

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LUPDATE=${LUPDATE}
            bash ${SOURCE_DIR}/scripts/update-translations.sh ${WORK_DIR}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${result}):\n${output}")
endif()

set(problems "")
foreach(name keldo_de keldo_en)
    file(STRINGS ${WORK_DIR}/${name}.ts lines ENCODING UTF-8)
    set(context "")
    set(source "")
    foreach(line IN LISTS lines)
        if(line MATCHES "<name>(.*)</name>")
            set(context "${CMAKE_MATCH_1}")
        elseif(line MATCHES "<source>(.*)")
            set(source "${CMAKE_MATCH_1}")
            string(REGEX REPLACE "</source>.*" "" source "${source}")
        elseif(line MATCHES "type=\"unfinished\"")
            string(APPEND problems "  ${name}.ts  ${context}: \"${source}\"\n")
        endif()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "Texts without a finished translation (run scripts/update-translations.sh "
                        "and translate them, see CONTRIBUTING.md):\n${problems}")
endif()
message(STATUS "Every text of the window has its translation")
