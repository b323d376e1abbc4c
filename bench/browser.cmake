# The disc is built with the tests' image builder; the window needs the main window library.
if(TARGET tavisk_testsupport AND TARGET tavisk_mainwindow)
  tavisk_add_bench(bench_browser QT SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/browser.cpp
    LIBS tavisk_mainwindow tavisk_testsupport)
endif()
