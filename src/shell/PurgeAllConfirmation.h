#pragma once

#include <memory>

class QMessageBox;
class QWidget;

namespace tz {

// The question asked before the whole history is erased. Return and Escape both
// choose "Cancel"; only a click on "Purge all" erases.
namespace PurgeAllConfirmation {

// Builds the alert without showing it. Its buttons are, in order, "Cancel" and
// "Purge all" (the destructive one, with no key of its own).
std::unique_ptr<QMessageBox> make(QWidget* parent = nullptr);

}  // namespace PurgeAllConfirmation
}  // namespace tz
