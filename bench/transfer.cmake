# A 640K disc received and sent over a pseudo-terminal to the tests' simulated BBC.
if(TARGET tavisk_simbbc)
  tavisk_add_bench(bench_transfer QT SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/transfer.cpp
    LIBS tavisk_seriallink tavisk_simbbc)
endif()
