# The disc is built with the tests' image builder, which is built with the tests.
if(TAVISK_BUILD_TESTS)
  tavisk_add_bench(bench_browser QT SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/browser.cpp
    LIBS tavisk_mainwindow tavisk_testsupport)
endif()
