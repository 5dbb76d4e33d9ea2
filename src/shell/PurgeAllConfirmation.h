#pragma once

#include "interface/Sheet.h"

#include <memory>

namespace tz {

// The question asked before the whole history is erased, shown as a sheet in
// the main window's card. Return and Escape both choose "Cancel"; only a click on
// "Purge all" erases.
namespace PurgeAllConfirmation {

// Builds the sheet without showing it. Its buttons are, in order, "Cancel" (the
// default) and "Purge all" (the destructive one, with no key of its own).
std::unique_ptr<Sheet> make();

}  // namespace PurgeAllConfirmation
}  // namespace tz
