# Helpers for tests of target (Windows) programs, which CTest runs under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR (tools/wine-run.sh, set by the
# toolchain file). In a native build the same calls make plain tests.
include_guard(GLOBAL)

get_filename_component(_nuvq_wine_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(NUVQ_WINE_RUN "${_nuvq_wine_root}/tools/wine-run.sh")
set(NUVQ_WINE_ENV "${_nuvq_wine_root}/tools/wine-env.sh")
if(DEFINED ENV{NUVQ_WINEPREFIX})
  set(NUVQ_WINEPREFIX "$ENV{NUVQ_WINEPREFIX}")
else()
  set(NUVQ_WINEPREFIX "${_nuvq_wine_root}/build/wineprefix")
endif()

if(CMAKE_CROSSCOMPILING AND WIN32)
  set(NUVQ_RUNS_UNDER_WINE TRUE)
else()
  set(NUVQ_RUNS_UNDER_WINE FALSE)
endif()

# nuvq_wine_path(<out-var> <absolute-path>)
# The path as a Windows program sees it (Wine maps drive Z: to /), for
# handing build-tree files to a test as arguments. Generator expressions such
# as $<TARGET_FILE:tgt> are fine. Forward slashes are valid Win32 paths.
function(nuvq_wine_path out path)
  if(NUVQ_RUNS_UNDER_WINE)
    set(${out} "Z:${path}" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()

# nuvq_add_wine_test(NAME <name> COMMAND <target> [args...]
#                    [TIMEOUT <seconds>] [WORKING_DIRECTORY <dir>]
#                    [LABELS <label>...])
# One CTest test for one test program (all its gtest cases in one Wine start,
# about 0.1-0.2 s each). The timeout is the safety net for a program that
# blocks on a dialog nobody can answer; it defaults to 120 s.
function(nuvq_add_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TIMEOUT;WORKING_DIRECTORY" "COMMAND;LABELS")
  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "nuvq_add_wine_test: NAME and COMMAND are required")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  set(wd)
  if(arg_WORKING_DIRECTORY)
    set(wd WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}")
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND} ${wd})
  set(labels ${arg_LABELS})
  if(NUVQ_RUNS_UNDER_WINE)
    list(APPEND labels wine)
  endif()
  set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  if(labels)
    set_tests_properties(${arg_NAME} PROPERTIES LABELS "${labels}")
  endif()
endfunction()
