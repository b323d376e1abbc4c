find_package(GTest REQUIRED)
include(GoogleTest)

# tavisk_add_test(<name> SOURCES ... LIBS ... [QT])
# One test executable; QT gives it a main that creates a QApplication on the
# offscreen platform and puts QStandardPaths into test mode.
function(tavisk_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE
    TAVISK_FIXTURES_DIR="${TAVISK_FIXTURES_DIR}"
    TAVISK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    TAVISK_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test-output")
  if(TARGET tavisk_testsupport)
    target_link_libraries(${name} PRIVATE tavisk_testsupport)
  endif()
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tavisk_qttestmain GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C;ASAN_OPTIONS=detect_leaks=0")
endfunction()
