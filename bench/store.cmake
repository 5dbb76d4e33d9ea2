# Search, stack, composition and thumbnail figures: report only, not run by ctest.
add_executable(tz_store_bench ${CMAKE_CURRENT_LIST_DIR}/StoreBench.cpp)
target_link_libraries(tz_store_bench PRIVATE tz_core tz_interface benchmark::benchmark Qt6::Gui)
