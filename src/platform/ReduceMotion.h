#pragma once

namespace tz {

// The desktop's "reduce animations" setting.
namespace ReduceMotion {

// True when the desktop asks for no animations: KDE's animation speed set to
// instant, or GTK's animations turned off in its settings file. False when
// neither says so (or neither exists).
bool isOn();

}  // namespace ReduceMotion
}  // namespace tz
