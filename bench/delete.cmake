# The trees are built with the tests' image builder, so this needs the test support library.
if(TARGET tavisk_testsupport)
  tavisk_add_bench(bench_delete SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/delete.cpp LIBS tavisk_engine tavisk_testsupport)
endif()
