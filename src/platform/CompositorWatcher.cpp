/*
 * Creates one watcher on first call, never deleted, that re-emits the platform backend's
 * compositor callback as changed().
 */
#include "CompositorWatcher.h"

#include "PlatformBackends.h"

namespace tz {

CompositorWatcher& CompositorWatcher::instance()
{
    static CompositorWatcher* watcher = new CompositorWatcher;
    return *watcher;
}

CompositorWatcher::CompositorWatcher()
{
    if (const auto& watch = PlatformBackends::current().watchCompositor)
        watch([this] { emit changed(); });
}

}  // namespace tz
