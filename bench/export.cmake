# The disc is built with the tests' image builder, so this needs the test support library.
if(TARGET tavisk_testsupport)
  tavisk_add_bench(bench_export SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/export.cpp LIBS tavisk_engine tavisk_testsupport)
endif()
