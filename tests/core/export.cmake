# Clip export: the formats offered for each kind of clip, the writes and their
# failure paths; and the export dialog, which needs widgets.
add_executable(tz_export_tests ${CMAKE_CURRENT_LIST_DIR}/ClipExportTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestClips.cpp)
target_link_libraries(tz_export_tests PRIVATE tz_core tz_test_main)
gtest_discover_tests(tz_export_tests
  DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS unit ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)

add_executable(tz_export_dialog_tests ${PROJECT_SOURCE_DIR}/tests/shell/ClipExportDialogTest.cpp)
target_link_libraries(tz_export_dialog_tests PRIVATE tz_shell tz_widget_test_main)
gtest_discover_tests(tz_export_dialog_tests
  DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS unit ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)
