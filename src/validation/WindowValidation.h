#pragma once

namespace tz {

// The "--validate-windows" mode: the window rules of the application shell
// checked on real windows that are never shown, one PASS line per check in a
// fixed order, then the number of passed checks.
namespace WindowValidation {

void run();

}  // namespace WindowValidation
}  // namespace tz
