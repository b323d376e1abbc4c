tavisk_add_bench(bench_serialstream SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/serialstream.cpp LIBS tavisk_protocol)
