# Helpers shared by every folder that builds session modules or their tests.

# win16_module(<target> <WINDOWS-FILE-NAME> SOURCES...)
# A session module: an ELF shared object whose file and SONAME carry its
# Windows name (KOVKRNL7.DLL, WBEDIT.EXE, QFD.QNL), written to the module
# folder so that the session loader and the tests find them side by side.
function(win16_module target filename)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${filename}"
    LIBRARY_OUTPUT_DIRECTORY ${WIN16_MODULE_DIR}
    NO_SONAME OFF
    BUILD_RPATH "$ORIGIN;${WIN16_MODULE_DIR};${CMAKE_BINARY_DIR}/lib"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE "-Wl,-soname,${filename}")
  target_link_libraries(${target} PRIVATE win16)
endfunction()

# win16_system_module(<target> <WINDOWS-FILE-NAME> SOURCES...)
# A module of the platform itself that belongs in the system directory
# (C:\WINDOWS\SYSTEM): built into the system-module folder, from which the
# launcher and the harness install it.
function(win16_system_module target filename)
  win16_module(${target} ${filename} ${ARGN})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${WIN16_SYSTEM_MODULE_DIR})
endfunction()

# win16_resources(<target> <script.rc>)
# Compiles a resource script into the Windows 3.x binary forms and links the
# result into the target (a named section the loader reads).
function(win16_resources target script)
  get_filename_component(base ${script} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${base}_res.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND win16rc ${CMAKE_CURRENT_SOURCE_DIR}/${script} -o ${out}
    DEPENDS win16rc ${CMAKE_CURRENT_SOURCE_DIR}/${script}
    COMMENT "Compiling resources ${script}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# The main of every test program: GoogleTest with the listener that fails
# the running test for each failure its session recorded and nobody took.
set(WIN16_TEST_MAIN ${CMAKE_CURRENT_LIST_DIR}/../platform/windows/testing/gtest/main.cpp)

# win16_test(<name> SOURCES... LIBS ...)
# A GoogleTest program; every test case runs in its own process (one
# Windows session per process).
function(win16_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET win16_test_main)
    add_library(win16_test_main STATIC ${WIN16_TEST_MAIN})
    target_link_libraries(win16_test_main PUBLIC win16 GTest::gtest)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE win16 win16_testing GTest::gtest win16_test_main ${T_LIBS})
  set_target_properties(${name} PROPERTIES
    BUILD_RPATH "${WIN16_MODULE_DIR};${CMAKE_BINARY_DIR}/lib")
  # Where the built modules and the sources lie, for tests that copy them
  # into a session.
  target_compile_definitions(${name} PRIVATE
    WIN16_MODULE_DIR="${WIN16_MODULE_DIR}"
    WIN16_TEST_MODULE_DIR="${WIN16_TEST_MODULE_DIR}"
    WIN16_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
