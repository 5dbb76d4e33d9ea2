#pragma once

namespace tz {

// How the application presents itself: regular windows appear in the taskbar,
// accessory ones skip it, and a prohibited application never shows a window.
enum class ActivationPolicy { Regular, Accessory, Prohibited };

namespace Application {

ActivationPolicy activationPolicy();
void setActivationPolicy(ActivationPolicy policy);
// True while one of our windows has the input focus.
bool isActive();

}  // namespace Application
}  // namespace tz
