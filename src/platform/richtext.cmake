# The rich-text layer: our stand-in for attributed strings, RTF,
# RTFD and HTML. Included by CMakeLists.txt beside it.
target_sources(tz_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CssStyle.cpp ${CMAKE_CURRENT_LIST_DIR}/CssStyle.h
  ${CMAKE_CURRENT_LIST_DIR}/FileWrapper.h
  ${CMAKE_CURRENT_LIST_DIR}/FlatRtfd.cpp ${CMAKE_CURRENT_LIST_DIR}/FlatRtfd.h
  ${CMAKE_CURRENT_LIST_DIR}/GumboArena.cpp ${CMAKE_CURRENT_LIST_DIR}/GumboArena.h
  ${CMAKE_CURRENT_LIST_DIR}/HtmlReader.cpp ${CMAKE_CURRENT_LIST_DIR}/HtmlReader.h
  ${CMAKE_CURRENT_LIST_DIR}/HtmlWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/HtmlWriter.h
  ${CMAKE_CURRENT_LIST_DIR}/RichText.cpp ${CMAKE_CURRENT_LIST_DIR}/RichText.h
  ${CMAKE_CURRENT_LIST_DIR}/RichTextFormat.cpp ${CMAKE_CURRENT_LIST_DIR}/RichTextFormat.h
  ${CMAKE_CURRENT_LIST_DIR}/RtfCodePage.cpp ${CMAKE_CURRENT_LIST_DIR}/RtfCodePage.h
  ${CMAKE_CURRENT_LIST_DIR}/RtfdFileNames.cpp ${CMAKE_CURRENT_LIST_DIR}/RtfdFileNames.h
  ${CMAKE_CURRENT_LIST_DIR}/RtfdPackage.cpp ${CMAKE_CURRENT_LIST_DIR}/RtfdPackage.h
  ${CMAKE_CURRENT_LIST_DIR}/RtfReader.cpp ${CMAKE_CURRENT_LIST_DIR}/RtfReader.h
  ${CMAKE_CURRENT_LIST_DIR}/RtfVocabulary.cpp ${CMAKE_CURRENT_LIST_DIR}/RtfVocabulary.h
  ${CMAKE_CURRENT_LIST_DIR}/RtfWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/RtfWriter.h
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
target_link_libraries(tz_platform PRIVATE PkgConfig::GUMBO)
