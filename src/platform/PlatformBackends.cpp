/*
 * Keeps one process-wide set of backends in a function-local static, created empty on first use
 * and replaced whole by install.
 */
#include "PlatformBackends.h"

namespace tz {
namespace {

PlatformBackends& installed()
{
    static PlatformBackends backends;
    return backends;
}

}  // namespace

const PlatformBackends& PlatformBackends::current() { return installed(); }

void PlatformBackends::install(PlatformBackends backends) { installed() = std::move(backends); }

}  // namespace tz
