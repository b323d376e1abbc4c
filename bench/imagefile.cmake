tavisk_add_bench(bench_imagefile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/imagefile.cpp LIBS tavisk_engine)
