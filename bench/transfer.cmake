# A 640K disc received and sent over a pseudo-terminal to the tests' simulated BBC. Its own main
# holds the application object, so that it is destroyed before the libraries' statics.
if(TARGET tavisk_simbbc AND TARGET tavisk_seriallink)
  add_executable(bench_transfer ${CMAKE_CURRENT_SOURCE_DIR}/transfer.cpp)
  target_include_directories(bench_transfer PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(bench_transfer PRIVATE tavisk_seriallink tavisk_simbbc benchmark::benchmark)
endif()
