#pragma once

namespace tz {

// Makes the stack list's painted rows visible to screen readers: each row is a
// list item named by its clip's title, with the actions "Move up" and "Move
// down", holding its remove button ("Remove <title>"). Installed once, by the
// first stack list.
namespace StackRowAccessible {

void install();

}  // namespace StackRowAccessible
}  // namespace tz
