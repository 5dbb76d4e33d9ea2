#pragma once

#include "LoginItem.h"

#include <QObject>
#include <QString>

#include <memory>

namespace tz {

// The launch-at-login option as the interface shows it: whether the login item
// is enabled, and the last problem changing it. Main thread.
class LoginSetting : public QObject {
    Q_OBJECT
public:
    static const QString approvalText;

    explicit LoginSetting(std::shared_ptr<LoginItem> item = LoginItem::system(), QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    QString error() const { return m_error; }

    // Re-reads the login item's status: enabled exactly when it is enabled.
    void refresh();
    // Registers (on) or unregisters the login item, then updates both fields.
    // Never fails itself: a problem lands in error().
    void set(bool on);

signals:
    void enabledChanged();
    void errorChanged();

private:
    bool readEnabled() const;
    void setEnabled(bool enabled);
    void setError(const QString& error);

    std::shared_ptr<LoginItem> m_item;
    bool m_enabled = false;
    QString m_error;
};

}  // namespace tz
