#pragma once

#include "core/Store.h"
#include "platform/LoginItem.h"
#include "shell/AppDelegate.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tz {

class HotKeyService;

// A delegate on scratch services: a store on a pasteboard of its own, a settings
// suite (removed at the end) and a login item whose autostart folder is in a
// scratch folder. Test fixtures derive from it; plain tests hold one.
class DelegateFixture {
public:
    explicit DelegateFixture(const char* prefix);
    ~DelegateFixture();
    DelegateFixture(const DelegateFixture&) = delete;
    DelegateFixture& operator=(const DelegateFixture&) = delete;

    // Makes the delegate (anew, over the same suite and scratch folder, when one
    // was made) and launches it. A persistent store reads its settings from the
    // suite and keeps its history in the scratch folder, read as `read` says. No hot
    // keys: the desktop's.
    AppDelegate& launch(Store::Mode mode = Store::Mode::Transient, std::shared_ptr<HotKeyService> hotKeys = {},
                        Store::LaunchRead read = Store::LaunchRead::Whole);

    const QString suiteName;
    QTemporaryDir scratch;
    std::shared_ptr<LoginItemAutostart> login;
    std::unique_ptr<AppDelegate> delegate;
};

}  // namespace tz
