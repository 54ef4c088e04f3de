# Reads an executable's resources back with keldo_resource_probe and compares them with what
# the release must carry. Run with cmake -P; the generated check_<name>_resources.cmake files
# set the variables and include this one.
#
#   PROBE, EXECUTABLE      the probe and the executable to read (full paths)
#   LAUNCHER               runs a Windows program (wine on Linux); empty on Windows
#   EXPECT_VERSION         the project version, for instance 1.1.0
#   EXPECT_PRODUCT, EXPECT_COMPANY, EXPECT_DESCRIPTION
#   EXPECT_WINDOW          ON for the windowed program (per-monitor DPI awareness v2)

foreach(variable PROBE EXECUTABLE EXPECT_VERSION EXPECT_PRODUCT EXPECT_COMPANY
        EXPECT_DESCRIPTION)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()
foreach(file "${PROBE}" "${EXECUTABLE}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} does not exist; build it first")
    endif()
endforeach()

# The probe runs in the executable's folder and gets its bare name, so no path has to be
# translated for Wine.
get_filename_component(folder "${EXECUTABLE}" DIRECTORY)
get_filename_component(name "${EXECUTABLE}" NAME)
execute_process(COMMAND ${LAUNCHER} "${PROBE}" "${name}"
    WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The probe failed on ${name} (${result}):\n${errors}${output}")
endif()
string(REPLACE "\r" "" output "${output}")

# key=value lines up to "manifest=", then the manifest itself.
string(FIND "${output}" "\nmanifest=\n" at)
if(at LESS 0)
    message(FATAL_ERROR "${name} carries no manifest:\n${output}")
endif()
string(SUBSTRING "${output}" 0 ${at} head)
math(EXPR manifest_start "${at} + 11")
string(SUBSTRING "${output}" ${manifest_start} -1 manifest)
string(REPLACE ";" "\\;" head "${head}")
string(REPLACE "\n" ";" lines "${head}")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^=]+)=(.*)$")
        set("got_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    endif()
endforeach()

set(problems "")
macro(expect key wanted)
    if(NOT DEFINED "got_${key}")
        string(APPEND problems "  ${key}: missing, expected \"${wanted}\"\n")
    elseif(NOT "${got_${key}}" STREQUAL "${wanted}")
        string(APPEND problems "  ${key}: \"${got_${key}}\", expected \"${wanted}\"\n")
    endif()
endmacro()
macro(expect_in_manifest what pattern)
    if(NOT manifest MATCHES "${pattern}")
        string(APPEND problems "  manifest: no ${what}\n")
    endif()
endmacro()

# VERSIONINFO's numeric form always has four parts.
string(REPLACE "." ";" parts "${EXPECT_VERSION}")
list(LENGTH parts count)
while(count LESS 4)
    list(APPEND parts 0)
    math(EXPR count "${count} + 1")
endwhile()
list(JOIN parts "." four_part_version)

expect(fixed.FileVersion "${four_part_version}")
expect(fixed.ProductVersion "${four_part_version}")
expect(string.FileVersion "${EXPECT_VERSION}")
expect(string.ProductVersion "${EXPECT_VERSION}")
expect(string.ProductName "${EXPECT_PRODUCT}")
expect(string.CompanyName "${EXPECT_COMPANY}")
expect(string.FileDescription "${EXPECT_DESCRIPTION}")
expect(string.OriginalFilename "${name}")
expect(icon.IDI_ICON1 "yes")

expect_in_manifest("requestedExecutionLevel asInvoker"
    "<requestedExecutionLevel[^>]*level=\"asInvoker\"")
expect_in_manifest("supportedOS entry for Windows 10 and 11"
    "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"")
if(EXPECT_WINDOW)
    expect_in_manifest("per-monitor DPI awareness v2" "<dpiAwareness[^>]*>PerMonitorV2<")
elseif(manifest MATCHES "dpiAware")
    string(APPEND problems "  manifest: DPI awareness declared for a console program\n")
endif()

if(problems)
    message(FATAL_ERROR "The resources of ${name} differ from the release's:\n${problems}"
        "Probe output:\n${output}")
endif()
message(STATUS "${name}: version ${EXPECT_VERSION}, \"${EXPECT_PRODUCT}\", asInvoker - as expected")
