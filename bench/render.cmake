tavisk_add_bench(bench_render SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render.cpp LIBS tavisk_render tavisk_engine)
