# GoogleTest from the Debian sources, built by the cross compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Every test runs under Wine in a private prefix inside the build tree.
set(PRADELIN_TEST_ENV
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=d")

# The tests' waits scale with PRADELIN_WAIT_SCALE when they run (default 3,
# host/wait_scale.h); a group's CTest timeout, the last resort behind
# them, takes the scale found when configuring, never below 1.
include(${CMAKE_CURRENT_LIST_DIR}/PradelinWaitScale.cmake)
pradelin_wait_scale_milli(PRADELIN_WAIT_SCALE_MILLI "$ENV{PRADELIN_WAIT_SCALE}")

# `seconds` (nominal) times the wait scale, into `out`.
function(pradelin_scaled_timeout out seconds)
  math(EXPR t "(${seconds} * ${PRADELIN_WAIT_SCALE_MILLI} + 999) / 1000")
  set(${out} ${t} PARENT_SCOPE)
endfunction()

# One executable per group of tests; each is one CTest test, runnable alone.
function(pradelin_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main kit_waits test_support ${T_LIBS})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  pradelin_scaled_timeout(timeout ${T_TIMEOUT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${PRADELIN_TEST_ENV}"
                       TIMEOUT ${timeout})
endfunction()
