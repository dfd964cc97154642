# Running Windows programs under wine from CTest.
#
# Every prefix lives under ${QLX_WINE_ROOT}, is made by a fixture setup and its
# wineserver is ended by the fixture cleanup; a user's ~/.wine is never used.
# One Xvfb server per test run gives the windows a display.

set(QLX_WINE_ROOT ${CMAKE_BINARY_DIR}/wine)
set(QLX_WINE_TOOL ${CMAKE_SOURCE_DIR}/cmake/wine-tool.sh)
# The prefixes are copies of a template per architecture, sharing its program files by hard links;
# the presets' build folders under build/ share one pair of templates.
get_filename_component(qlx_build_parent ${CMAKE_BINARY_DIR} DIRECTORY)
if(qlx_build_parent STREQUAL "${CMAKE_SOURCE_DIR}/build")
  set(qlx_templates ${CMAKE_SOURCE_DIR}/build/wine-templates)
else()
  set(qlx_templates ${CMAKE_BINARY_DIR}/wine-templates)
endif()
set(QLX_WINE_TEMPLATES ${qlx_templates} CACHE PATH "Folder of the wine prefix templates (same file system as the prefixes)")
set(CMAKE_CROSSCOMPILING_EMULATOR env;QLX_WINE_TEMPLATES=${QLX_WINE_TEMPLATES};${QLX_WINE_TOOL};run;${QLX_WINE_ROOT})

# The display every wine test runs on.
add_test(NAME xvfb.start COMMAND ${QLX_WINE_TOOL} xvfb-start ${QLX_WINE_ROOT})
add_test(NAME xvfb.stop COMMAND ${QLX_WINE_TOOL} xvfb-stop ${QLX_WINE_ROOT})
set_tests_properties(xvfb.start PROPERTIES FIXTURES_SETUP xvfb)
set_tests_properties(xvfb.stop PROPERTIES FIXTURES_CLEANUP xvfb)

# The templates, made once; after the last prefix's cleanup, a check that no test wrote through a
# file the prefixes share with them.
add_test(NAME wine.templates.setup COMMAND ${QLX_WINE_TOOL} templates ${QLX_WINE_TEMPLATES})
add_test(NAME wine.templates.check COMMAND ${QLX_WINE_TOOL} check-templates ${QLX_WINE_TEMPLATES})
set_tests_properties(wine.templates.setup PROPERTIES FIXTURES_SETUP wine_templates TIMEOUT 1500)
set_tests_properties(wine.templates.check PROPERTIES FIXTURES_CLEANUP wine_templates)

# qlx_wine_prefix(<name> [ARCH win32|win64] [VERSION <wine version name>|win11] [DPI <dots per inch>])
# Defines the fixture wine_<name>; the prefix is ${QLX_WINE_ROOT}/<name>.
function(qlx_wine_prefix name)
  cmake_parse_arguments(P "" "ARCH;VERSION;DPI" "" ${ARGN})
  if(NOT P_ARCH)
    set(P_ARCH win64)
  endif()
  if(NOT P_VERSION)
    set(P_VERSION win7)
  endif()
  set(dir ${QLX_WINE_ROOT}/${name})
  set(dpi)
  if(P_DPI)
    set(dpi dpi=${P_DPI})
  endif()
  add_test(NAME wine.${name}.setup COMMAND ${QLX_WINE_TOOL} prefix ${dir} ${P_ARCH} ${P_VERSION} ${dpi})
  add_test(NAME wine.${name}.cleanup COMMAND ${QLX_WINE_TOOL} kill ${dir})
  set_tests_properties(wine.${name}.setup PROPERTIES FIXTURES_SETUP wine_${name}
                       FIXTURES_REQUIRED "xvfb;wine_templates" ENVIRONMENT QLX_WINE_TEMPLATES=${QLX_WINE_TEMPLATES})
  set_tests_properties(wine.${name}.cleanup PROPERTIES FIXTURES_CLEANUP wine_${name} FIXTURES_REQUIRED wine_templates)
endfunction()

# qlx_wine_env(<out-var> <prefix name> [LANG <locale>])
# The ENVIRONMENT list that puts a test into a prefix.
function(qlx_wine_env out name)
  cmake_parse_arguments(P "" "LANG" "" ${ARGN})
  if(NOT P_LANG)
    set(P_LANG en_US.UTF-8)
  endif()
  set(${out} "WINEPREFIX=${QLX_WINE_ROOT}/${name};LANG=${P_LANG};LC_ALL=${P_LANG};QLX_WINE_TEMPLATES=${QLX_WINE_TEMPLATES}"
      PARENT_SCOPE)
endfunction()

# qlx_wine_test(NAME <test> PREFIX <prefix name> [LANG <locale>] [ENV <k=v>...] COMMAND <target or program> [args...])
function(qlx_wine_test)
  cmake_parse_arguments(P "" "NAME;PREFIX;LANG;TIMEOUT" "ENV;COMMAND" ${ARGN})
  qlx_wine_env(env ${P_PREFIX} LANG ${P_LANG})
  if(NOT P_TIMEOUT)
    set(P_TIMEOUT 120)
  endif()
  add_test(NAME ${P_NAME} COMMAND ${P_COMMAND})
  set_tests_properties(${P_NAME} PROPERTIES
    ENVIRONMENT "${env};${P_ENV}"
    FIXTURES_REQUIRED "wine_${P_PREFIX};xvfb"
    TIMEOUT ${P_TIMEOUT}
    SKIP_RETURN_CODE 77)
endfunction()
