add_executable(tz_interface_bench ${CMAKE_CURRENT_SOURCE_DIR}/InterfaceBench.cpp)
target_link_libraries(tz_interface_bench PRIVATE tz_interface benchmark::benchmark Qt6::Widgets)
add_executable(tz_shelves_bench ${CMAKE_CURRENT_SOURCE_DIR}/ShelvesBench.cpp)
target_link_libraries(tz_shelves_bench PRIVATE tz_interface benchmark::benchmark Qt6::Widgets)
