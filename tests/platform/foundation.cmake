add_executable(tz_platform_tests
  ${CMAKE_CURRENT_LIST_DIR}/DefaultsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageInfoTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageResolutionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialQueueTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypeIdentifierTest.cpp
)
target_link_libraries(tz_platform_tests PRIVATE tz_platform tz_test_main)
gtest_discover_tests(tz_platform_tests
  DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS unit ENVIRONMENT QT_QPA_PLATFORM=offscreen)
