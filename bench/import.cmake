tavisk_add_bench(bench_import SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/import.cpp LIBS tavisk_engine)
