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

// A login item in memory; `failure` makes every change fail with that text.
class FakeLoginItem : public LoginItem {
public:
    LoginItemStatus status() const override { return enabled ? LoginItemStatus::Enabled : LoginItemStatus::NotRegistered; }
    std::optional<QString> enable() override { return change(true); }
    std::optional<QString> disable() override { return change(false); }

    bool enabled = false;
    std::optional<QString> failure;
    int changes = 0;

private:
    std::optional<QString> change(bool on)
    {
        ++changes;
        if (failure)
            return failure;
        enabled = on;
        return std::nullopt;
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
