# Read by ctest (TEST_INCLUDE_FILES): registers the tests of one gtest program.
#
# By default each test suite is one ctest test, run as one process ("Suite.*"): a process start
# costs more than most tests' bodies, and every program already runs whole as one process in
# scripts/test, so the tests of a suite are known to share a process safely. Suites still run
# in parallel with each other, each test on its own scratch database. With ZEL_TEST_INDIVIDUAL
# set (to anything but 0) each test is one ctest test of its own ("Suite.Test"), for -R on a
# single test.
#
# The list is read from the program (--gtest_list_tests) when the program is newer than the
# list kept beside it.

# zel_registrar_pruebas(<program> <working-dir> <list-file> <properties>...)
function(zel_registrar_pruebas programa carpeta lista)
  set(propiedades ${ARGN})
  get_filename_component(nombre "${programa}" NAME)
  if(NOT EXISTS "${programa}")
    add_test("${nombre}_NOT_BUILT" "${nombre}_NOT_BUILT")
    return()
  endif()
  if(NOT EXISTS "${lista}" OR NOT "${lista}" IS_NEWER_THAN "${programa}")
    execute_process(COMMAND "${programa}" --gtest_list_tests
                    WORKING_DIRECTORY "${carpeta}" TIMEOUT 60
                    OUTPUT_VARIABLE salida RESULT_VARIABLE resultado)
    if(NOT resultado EQUAL 0)
      add_test("${nombre}_NO_LISTA" "${programa}" --gtest_list_tests)
      return()
    endif()
    file(WRITE "${lista}" "${salida}")
  endif()
  file(STRINGS "${lista}" lineas)

  set(individual OFF)
  if(DEFINED ENV{ZEL_TEST_INDIVIDUAL} AND NOT "$ENV{ZEL_TEST_INDIVIDUAL}" STREQUAL "0")
    set(individual ON)
  endif()

  set(suite "")
  set(suites "")
  foreach(linea IN LISTS lineas)
    # Comments of parameterised tests ("  # GetParam() = ...") are dropped.
    string(REGEX REPLACE " +#.*$" "" linea "${linea}")
    if(linea MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(pruebas_${suite} "")
    elseif(linea MATCHES "^  (.+)$" AND NOT suite STREQUAL "")
      list(APPEND pruebas_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  foreach(suite IN LISTS suites)
    set(habilitadas "")
    foreach(prueba IN LISTS pruebas_${suite})
      if(suite MATCHES "^DISABLED_" OR prueba MATCHES "^DISABLED_")
        # Listed as not run, as gtest_discover_tests does.
        string(REGEX REPLACE "^DISABLED_" "" s "${suite}")
        string(REGEX REPLACE "^DISABLED_" "" p "${prueba}")
        add_test("${s}.${p}" "${programa}" "--gtest_filter=${suite}.${prueba}"
                 --gtest_also_run_disabled_tests)
        set_tests_properties("${s}.${p}" PROPERTIES DISABLED TRUE)
      elseif(individual)
        add_test("${suite}.${prueba}" "${programa}" "--gtest_filter=${suite}.${prueba}")
        set_tests_properties("${suite}.${prueba}" PROPERTIES WORKING_DIRECTORY "${carpeta}"
                             SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" ${propiedades})
      else()
        list(APPEND habilitadas "${prueba}")
      endif()
    endforeach()
    if(habilitadas)
      add_test("${suite}" "${programa}" "--gtest_filter=${suite}.*")
      # A skipped test does not hide the others' results: the suite passes or fails by them.
      set_tests_properties("${suite}" PROPERTIES WORKING_DIRECTORY "${carpeta}" ${propiedades}
                           TIMEOUT 900)
    endif()
  endforeach()
endfunction()
