tavisk_add_bench(bench_wordwise SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wordwise.cpp LIBS tavisk_render)
