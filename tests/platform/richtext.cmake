# Tests of the rich-text layer. They link only tz_platform, with
# GoogleTest's own main: the layer must work without a QGuiApplication.
add_executable(tz_richtext_tests
  ${CMAKE_CURRENT_LIST_DIR}/RichTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RichTextFormatTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RichTextFixtures.h
  ${CMAKE_CURRENT_LIST_DIR}/RtfReaderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfRoundTripTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfdFlatTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfdPackageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HtmlWriterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HtmlReaderTest.cpp
)
target_link_libraries(tz_richtext_tests PRIVATE tz_platform GTest::gtest_main)
target_include_directories(tz_richtext_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(tz_richtext_tests PRIVATE
  TZ_RICHTEXT_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures/richtext")
gtest_discover_tests(tz_richtext_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit)
