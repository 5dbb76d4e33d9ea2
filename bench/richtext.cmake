# Rich-text layer figures: report only, not run by ctest.
add_executable(tz_richtext_bench ${CMAKE_CURRENT_LIST_DIR}/RichTextBench.cpp)
target_link_libraries(tz_richtext_bench PRIVATE benchmark::benchmark tz_richtext)
