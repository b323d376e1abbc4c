# The fragmented disc is built with the tests' image builder, which is built with the tests.
if(TAVISK_BUILD_TESTS)
  tavisk_add_bench(bench_compact SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/compact.cpp LIBS tavisk_engine tavisk_testsupport)
endif()
