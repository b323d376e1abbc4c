tavisk_add_bench(bench_viewwindow QT SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/viewwindow.cpp LIBS tavisk_viewers tavisk_engine)
