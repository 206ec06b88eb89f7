# Shared build helpers for pedalmoor targets.

# Results must not depend on the target machine: no fused multiply-add anywhere (with FMA, as in
# -march=x86-64-v3, the compiler would otherwise fuse a * b + c and move results by a rounding).
add_compile_options(-ffp-contract=off)

# mold links the programs several times faster than ld.bfd; used when installed (scripts/deps).
find_program(PM_MOLD mold)
option(PM_USE_MOLD "Link with mold when it is installed" ON)
if(PM_USE_MOLD AND PM_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

option(PM_UNITY_BUILD "Compile the library targets as unity builds" ON)

# Every target with AddressSanitizer and UndefinedBehaviorSanitizer, for checking runs only: an
# undefined-behaviour report ends the program like a memory error does.
option(PM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(PM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# True when folder NAME is part of this build (see PM_FOLDERS). The base helpers and the test
# support are always built: every folder uses them.
function(pm_folder_enabled name out)
  if(PM_FOLDERS STREQUAL "" OR name IN_LIST PM_FOLDERS OR name STREQUAL "support" OR name STREQUAL "base")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Whether clang can build libFuzzer targets with ASan and UBSan: sets PM_CLANGXX and the cached
# PM_FUZZ_WORKS (probed once per build tree).
macro(pm_probe_fuzzer)
  find_program(PM_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
  if(PM_CLANGXX AND NOT DEFINED PM_FUZZ_WORKS)
    set(pm_probe "${CMAKE_BINARY_DIR}/fuzz_probe")
    file(WRITE "${pm_probe}.cpp" "#include <cstdint>\n#include <cstddef>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t){return 0;}\n")
    execute_process(COMMAND ${PM_CLANGXX} -fsanitize=fuzzer,address,undefined "${pm_probe}.cpp" -o "${pm_probe}"
                    RESULT_VARIABLE pm_probe_result OUTPUT_QUIET ERROR_QUIET)
    if(pm_probe_result EQUAL 0)
      set(PM_FUZZ_WORKS TRUE CACHE INTERNAL "")
    else()
      set(PM_FUZZ_WORKS FALSE CACHE INTERNAL "")
    endif()
  endif()
endmacro()

# Adds ROOT/<folder> for every known folder that has a CMakeLists.txt, then any other folder.
function(pm_add_folders root)
  set(seen "")
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/${root}" "${CMAKE_CURRENT_SOURCE_DIR}/${root}/*")
  set(ordered support ${PM_ALL_FOLDERS})
  foreach(child IN LISTS children)
    if(NOT child IN_LIST ordered)
      list(APPEND ordered ${child})
    endif()
  endforeach()
  foreach(child IN LISTS ordered)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${root}/${child}/CMakeLists.txt")
      pm_folder_enabled(${child} pm_enabled)
      if(pm_enabled)
        add_subdirectory(${root}/${child})
      endif()
    endif()
  endforeach()
endfunction()

# moc only needs the project's and Qt's headers: it reads a class declaration and the macros in
# front of it, and the standard library changes neither. Searching the compiler's own include
# folders as well made it preprocess the whole standard library for every test and header (three
# times the work, the same generated code). This runs moc without them.
get_target_property(PM_MOC Qt6::moc IMPORTED_LOCATION)
set(pm_moc_skipped "")
foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  string(APPEND pm_moc_skipped "    -I${dir}) continue ;;\n")
endforeach()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/pm-moc" CONTENT "#!/bin/bash
# moc without the compiler's own include folders (see cmake/Pedalmoor.cmake).
args=()
for arg in \"$@\"; do
  case \"$arg\" in
${pm_moc_skipped}  esac
  args+=(\"$arg\")
done
exec \"${PM_MOC}\" \"\${args[@]}\"
" @ONLY)
file(CHMOD "${CMAKE_BINARY_DIR}/pm-moc" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Warnings and the include root for a project target. (A precompiled QtCore header per target
# cost more to build than it saved: each one took longer than a whole test program.)
function(pm_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${CMAKE_BINARY_DIR}/pm-moc")
  # Libraries compile as unity builds: one translation unit per few files halves their compile
  # time. Helpers shared by several files therefore live in one header, never re-declared in an
  # anonymous namespace per file.
  get_target_property(type ${target} TYPE)
  if(PM_UNITY_BUILD AND type STREQUAL "STATIC_LIBRARY")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # Qt adds its generated sources (QML cache, type registrations, resources) when the directory
    # is finalised. The compiled QML files join the unity files: each one is small code behind the
    # same heavy QML engine headers, so one file per QML file cost most of a folder's compile
    # time. The others stay out.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL pm_unity_skip_generated [[${target}]])")
  endif()
endfunction()

function(pm_unity_skip_generated target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "[.]rcc/qmlcache/.+_qml[.]cpp$" AND NOT source MATCHES "qmlcache_loader")
      continue()
    endif()
    if(source MATCHES "[.]rcc/|qmltyperegistrations|qmlcache|qrc_|_autogen/|[.]qrc$")
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Gives test NAME its own home, data, cache and config folders (emptied before each run by
# PM_FRESH_HOME), the switches that turn audio and coach side effects off, and the extra
# variables ENV.
# QTEST_FUNCTION_TIMEOUT: ctest's TIMEOUT is a test's one budget. Qt Test's watchdog (300 s per
# test function by default) is set beyond any TIMEOUT: in Qt 6.4 it is not always restarted when
# one test function ends and the next begins at once, so on a busy or small machine it stopped
# functions that had run for a second.
set(PM_WATCHDOG_MS 86400000)
# No desktop's platform theme: a GNOME or KDE session's variables would load its theme (Qt picks
# the GTK theme for XDG_CURRENT_DESKTOP=GNOME when it is installed) and its own file dialog, and
# the tests drive Qt's.
function(pm_test_environment name env)
  set(home "${CMAKE_BINARY_DIR}/testhome/${name}")
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "PEDALMOOR_TEST=1;HOME=${home};XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/run;PM_SOURCE_DIR=${PROJECT_SOURCE_DIR};PM_SHARED_DIR=${PM_SHARED_DIR};PM_NODE_MODULES=${PM_NODE_MODULES};QT_QPA_PLATFORMTHEME=;XDG_CURRENT_DESKTOP=;DESKTOP_SESSION=;KDE_FULL_SESSION=;GNOME_DESKTOP_SESSION_ID=;QTEST_FUNCTION_TIMEOUT=${PM_WATCHDOG_MS};${env}")
endfunction()
set(PM_FRESH_HOME "${PROJECT_SOURCE_DIR}/tests/support/fresh-home")

# RUN_WITH for tests that need an X display of their own (focus, window manager, tray).
set(PM_OWN_DISPLAY "${PROJECT_SOURCE_DIR}/tests/support/own-display")

set(PM_TEST_WAITS "${PROJECT_SOURCE_DIR}/tests/support/Waits.h")
option(PM_TEST_PCH "Precompile the Qt Test headers once for all tests of the same Qt modules" ON)
# A test program's own code is glue around the libraries, which stay optimised: unoptimised it
# compiles in half to two thirds of the time. Benchmarks keep the build type's flags.
set(PM_TEST_OPTIMISATION -O0 CACHE STRING "Optimisation of the test programs' own files")

# The Qt modules TARGET uses: those it links and those its libraries link publicly.
function(pm_linked_qt_modules target out)
  set(seen "")
  set(modules "")
  get_target_property(todo ${target} LINK_LIBRARIES)
  while(todo)
    list(POP_FRONT todo t)
    if(t MATCHES "[$]<" OR t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6::(.+)$")
      list(APPEND modules ${CMAKE_MATCH_1})
    endif()
    get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND todo ${links})
    endif()
  endwhile()
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Settings a test shares with its precompiled header: Qt Test's macros for where the test lives
# would differ per folder and make the header unusable, and no test looks up data files by them.
function(pm_test_pch_settings target)
  set_target_properties(${target} PROPERTIES QT_TESTCASE_BUILDDIR "${CMAKE_BINARY_DIR}")
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_SOURCEDIR)
endfunction()

# Gives test TARGET the precompiled Qt Test headers. The headers test which of the Gui, Widgets
# and Network modules are in use, so one header is built for each combination the tests use and
# reused by all of them.
function(pm_test_pch target)
  pm_linked_qt_modules(${target} modules)
  set(key core)
  set(qt Qt6::Test)
  foreach(module Gui Widgets Network)
    if(module IN_LIST modules)
      string(TOLOWER "${key}_${module}" key)
      list(APPEND qt Qt6::${module})
    endif()
  endforeach()
  set(pch pm_testpch_${key})
  if(NOT TARGET ${pch})
    add_library(${pch} OBJECT "${PROJECT_SOURCE_DIR}/cmake/TestPch.cpp")
    set_target_properties(${pch} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${pch} PRIVATE ${qt})
    target_compile_options(${pch} PRIVATE -Wall -Wextra ${PM_TEST_OPTIMISATION})
    pm_test_pch_settings(${pch})
    target_precompile_headers(${pch} PRIVATE <QTest> <QObject> <QString> <QByteArray> <QList> <QVariant>
                              <vector> <string> <optional> <memory> <functional> <algorithm> <cmath>
                              "${PM_TEST_WAITS}")
  endif()
  pm_test_pch_settings(${target})
  target_precompile_headers(${target} REUSE_FROM ${pch})
  # The file of generated meta-object code is empty when the test includes its own: loading the
  # header would cost more than compiling it.
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# pm_test_program(NAME <name> SOURCES <files> [LIBS <targets>]): a QtTest executable, not yet
# registered with CTest (pm_add_test and pm_add_test_run do that).
function(pm_test_program)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  qt_add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  pm_target_defaults(${T_NAME})
  target_compile_options(${T_NAME} PRIVATE ${PM_TEST_OPTIMISATION})
  target_include_directories(${T_NAME} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  # Every test waits for its events with the limit of support/Waits.h, which comes before its own
  # includes (in the precompiled header, or included first).
  if(PM_TEST_PCH)
    pm_test_pch(${T_NAME})
  else()
    target_compile_options(${T_NAME} PRIVATE "SHELL:-include ${PM_TEST_WAITS}")
  endif()
endfunction()

# pm_add_test_run(NAME <name> PROGRAM <test program> [ENV <variables>] [RUN_WITH <prefix command>]):
# a test program run (once more) under other variables, with its own empty home, and the time-out
# and display lock of the program's own test when it has one.
function(pm_add_test_run)
  cmake_parse_arguments(R "" "NAME;PROGRAM" "ENV;RUN_WITH" ${ARGN})
  add_test(NAME ${R_NAME} COMMAND ${PM_FRESH_HOME} ${R_RUN_WITH} $<TARGET_FILE:${R_PROGRAM}>)
  pm_test_environment(${R_NAME} "${R_ENV}")
  if(TEST ${R_PROGRAM})
    foreach(property TIMEOUT RESOURCE_LOCK)
      get_test_property(${R_PROGRAM} ${property} value)
      if(value)
        set_tests_properties(${R_NAME} PROPERTIES ${property} "${value}")
      endif()
    endforeach()
  endif()
endfunction()

# pm_add_test(NAME <name> SOURCES <files> [LIBS <targets>] [RUN_WITH <prefix command>] [LABELS <labels>])
# A QtTest executable registered with CTest. Each test gets its own empty home, data, cache
# and config folders, and the switches that turn audio and coach side effects off.
function(pm_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;RUN_WITH;LABELS;ENV" ${ARGN})
  pm_test_program(NAME ${T_NAME} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${PM_FRESH_HOME} ${T_RUN_WITH} $<TARGET_FILE:${T_NAME}>)
  pm_test_environment(${T_NAME} "${T_ENV}")
  if(T_TIMEOUT)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  pm_lock_display_if_windowed(${T_NAME} ${T_SOURCES})
endfunction()

# pm_lock_display_if_windowed(<test> <sources>): all tests share one X display with one keyboard
# focus and one pointer: a window that takes the focus takes the keys from every other, a pointer
# left over a window hovers it, and a window that comes or goes over another makes the window
# system expose it anew, which holds its GUI thread until its render thread takes the next frame.
# Tests and benchmarks that show windows run one at a time.
function(pm_lock_display_if_windowed name)
  foreach(source IN LISTS ARGN)
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    if(EXISTS "${path}")
      file(STRINGS "${path}" windowed REGEX "QTest::key(Click|Press)|support/Quick(Harness|Form|Items)\\.h|QQuickWindow|QQuickView|QWindow|app/RideApp\\.h")
      if(windowed)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
        break()
      endif()
    endif()
  endforeach()
endfunction()

# pm_add_bench(NAME <name> SOURCES <files> [LIBS <targets>]): a Google Benchmark program. It is
# also a CTest test (label "bench") that runs every benchmark once for a minimal time, so that
# none stops building or running unnoticed; `ctest -LE bench` leaves them out.
function(pm_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  qt_add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark ${B_LIBS})
  pm_target_defaults(${B_NAME})
  # Google Benchmark 1.7 (Debian 12) takes the minimal time as plain seconds.
  add_test(NAME ${B_NAME} COMMAND ${PM_FRESH_HOME} $<TARGET_FILE:${B_NAME}> --benchmark_min_time=0.01)
  pm_test_environment(${B_NAME} "")
  set_tests_properties(${B_NAME} PROPERTIES LABELS bench)
  pm_lock_display_if_windowed(${B_NAME} ${B_SOURCES})
endfunction()
