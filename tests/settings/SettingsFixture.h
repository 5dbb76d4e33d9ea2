#pragma once

#include "core/Store.h"
#include "platform/HotKeyInProcess.h"
#include "platform/LoginItem.h"
#include "platform/LoginSetting.h"
#include "platform/ShortcutManager.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <memory>

namespace tz {

// A login item in memory; `failure` makes every change fail with it.
class FakeLoginItem : public LoginItem {
public:
    LoginItemStatus status() const override { return enabled ? LoginItemStatus::Enabled : LoginItemStatus::NotRegistered; }
    tl::expected<void, Failure> enable() override { return change(true); }
    tl::expected<void, Failure> disable() override { return change(false); }

    bool enabled = false;
    std::optional<Failure> failure;
    int changes = 0;

private:
    tl::expected<void, Failure> change(bool on)
    {
        ++changes;
        if (failure)
            return tl::unexpected(*failure);
        enabled = on;
        return {};
    }
};

// A store on a pasteboard and settings suite of its own (transient unless a
// test makes a persistent one), a shortcut manager on in-process hot keys and a
// login setting on a login item in memory.
class SettingsFixture : public ::testing::Test {
protected:
    SettingsFixture();
    ~SettingsFixture() override;

    // Replaces the store with one that saves its preferences and limit in the
    // fixture's suite and its history in a scratch file.
    void makePersistentStore();
    // Lets queued calls arrive.
    void settle();
    // The widget drawn into an image of its own size.
    static QImage render(QWidget& widget);

    const QString m_name;
    std::shared_ptr<Defaults> m_defaults;
    std::unique_ptr<Store> m_store;
    std::shared_ptr<HotKeyInProcess> m_hotKeys = std::make_shared<HotKeyInProcess>();
    std::unique_ptr<ShortcutManager> m_shortcut;
    std::shared_ptr<FakeLoginItem> m_loginItem = std::make_shared<FakeLoginItem>();
    std::unique_ptr<LoginSetting> m_login;
};

}  // namespace tz
