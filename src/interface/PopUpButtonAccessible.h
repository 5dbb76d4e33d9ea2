#pragma once

namespace tz {

// Screen readers meet a pop-up button as a combo box: named by its owner (the
// settings row's title), its value the choice it shows, its action opening
// the list of choices.
namespace PopUpButtonAccessible {

// Installs the accessibility factory once; any later call does nothing.
void install();

}  // namespace PopUpButtonAccessible
}  // namespace tz
