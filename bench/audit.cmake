# The images are built with the tests' image builder; the audit is the main window's command.
if(TARGET tavisk_testsupport AND TARGET tavisk_mainwindow)
  tavisk_add_bench(bench_audit SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audit.cpp
    LIBS tavisk_mainwindow tavisk_testsupport)
endif()
