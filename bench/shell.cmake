# The application shell: launch and the window set.
add_executable(tz_shell_bench ${CMAKE_CURRENT_LIST_DIR}/ShellBench.cpp)
target_link_libraries(tz_shell_bench PRIVATE tz_shell benchmark::benchmark)
