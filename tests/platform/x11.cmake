# The X11 clipboard: the format mapping runs headless, the real clipboard under Xvfb.

add_executable(tz_clipboard_formats_tests ${CMAKE_CURRENT_LIST_DIR}/ClipboardFormatsTest.cpp)
target_link_libraries(tz_clipboard_formats_tests PRIVATE tz_platform Qt6::Gui GTest::gtest GTest::gtest_main)
gtest_discover_tests(tz_clipboard_formats_tests PROPERTIES LABELS unit)

add_executable(tz_pasteboard_x11_tests
  ${CMAKE_CURRENT_LIST_DIR}/FrontmostApplicationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PasteboardX11Test.cpp
)
# The tests play the other programs over xcb connections of their own.
target_link_libraries(tz_pasteboard_x11_tests PRIVATE tz_platform_x11 tz_x11_test_main PkgConfig::XCB)
target_include_directories(tz_pasteboard_x11_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_test(NAME tz_pasteboard_x11_tests
  COMMAND xvfb-run -a -s "-screen 0 1280x800x24" $<TARGET_FILE:tz_pasteboard_x11_tests>)
# xcb even where the other tests run offscreen: these need the real clipboard.
set_tests_properties(tz_pasteboard_x11_tests PROPERTIES LABELS "x11" TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=xcb")
