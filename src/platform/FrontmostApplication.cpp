// FIXME: placeholder until the X11 lookup lands.
#include "FrontmostApplication.h"

namespace tz::FrontmostApplication {
std::optional<QString> name() { return std::nullopt; }
}  // namespace tz::FrontmostApplication
