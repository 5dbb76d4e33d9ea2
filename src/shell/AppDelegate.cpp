#include "AppDelegate.h"

#include "core/Store.h"
#include "platform/Application.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"

namespace tz {

AppDelegate::AppDelegate()
    : m_store(std::make_unique<Store>(false, Pasteboard::general(), Defaults::standard(), std::nullopt))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    Application::setActivationPolicy(ActivationPolicy::Accessory);
    m_store->start();
}

}  // namespace tz
