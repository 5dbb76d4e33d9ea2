/*
 * Builds an AppDelegate on throwaway services and launches it. Each fixture gets a settings suite
 * named by its prefix plus a fresh UUID, and the suite's defaults and pasteboard are shared by
 * every store it makes. launch replaces any earlier delegate over the same suite and scratch
 * folder, and the destructor removes the suite.
 */
#include "DelegateFixture.h"

#include "platform/Defaults.h"
#include "platform/DisplayIdentity.h"
#include "platform/Pasteboard.h"

#include <QUuid>

namespace tz {

DelegateFixture::DelegateFixture(const char* prefix)
    : suiteName(QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

DelegateFixture::~DelegateFixture()
{
    // The delegate goes before its suite is removed, so nothing still holds the settings being
    // deleted.
    delegate.reset();
    Defaults::removeSuite(suiteName);
}

AppDelegate& DelegateFixture::launch(Store::Mode mode, std::shared_ptr<HotKeyService> hotKeys, Store::LaunchRead read)
{
    // The old delegate is torn down first, so it lets go of the suite and pasteboard before the
    // new one takes them.
    delegate.reset();
    auto defaults = Defaults::suite(suiteName);
    auto store = std::make_unique<Store>(mode, Pasteboard::withName(suiteName), defaults,
                                         scratch.filePath(QStringLiteral("history.json")), read);
    login = std::make_shared<LoginItemAutostart>(scratch.filePath(QStringLiteral("autostart")),
                                                 QStringLiteral("/usr/bin/tezmorin"), QStringList());
    delegate = std::make_unique<AppDelegate>(
        AppDelegate::Services{std::move(store), defaults, login, DisplayIdentity::system(), std::move(hotKeys)});
    delegate->applicationDidFinishLaunching();
    return *delegate;
}

}  // namespace tz
