find_package(GTest REQUIRED)
include(GoogleTest)

# tavisk_add_test(<name> PREFIX <folder> SOURCES ... LIBS ... [QT])
# One test executable; QT gives it a main that creates a QApplication on the
# offscreen platform and puts QStandardPaths into test mode.
function(tavisk_add_test name)
  cmake_parse_arguments(ARG "QT" "PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE
    TAVISK_FIXTURES_DIR="${TAVISK_FIXTURES_DIR}"
    TAVISK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    TAVISK_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test-output")
  target_link_libraries(${name} PRIVATE tavisk_testsupport)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tavisk_qttestmain GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  # A table row is named by its generator; NO_PRETTY_VALUES keeps the printed value (for a
  # struct, its raw bytes, pointers included) out of CTest's test name.
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_PREFIX}."
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C;ASAN_OPTIONS=detect_leaks=0")
endfunction()

# tavisk_add_test_folder(<folder> [QT] [EXCLUDE files...] LIBS ...)
# Every *_test.cpp of the calling folder is one test program; the other .cpp
# files there (but those EXCLUDEd, built as a library of their own) are shared
# support compiled into each. CTest names its tests
# "<folder>.<Suite>.<Test>", so `ctest -R '^engine\.'` runs one folder.
function(tavisk_add_test_folder folder)
  cmake_parse_arguments(ARG "QT" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  file(GLOB support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(REMOVE_ITEM support ${tests})
  foreach(f IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM support "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  set(qt "")
  if(ARG_QT)
    set(qt QT)
  endif()
  foreach(t IN LISTS tests)
    get_filename_component(name "${t}" NAME_WE)
    tavisk_add_test(${folder}_${name} ${qt} PREFIX ${folder} SOURCES "${t}" ${support} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
