#pragma once

#include <QString>

namespace tz {

// The texts of the About page.
namespace AboutText {

// "Version 1.2 · December 11, 2026"; "1.0" stands in for a missing version.
QString versionLine(const QString& shortVersion);
// Two lines, each shown centred.
QString description();

}  // namespace AboutText
}  // namespace tz
