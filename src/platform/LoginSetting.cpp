/*
 * Mirrors a login item's status into a cached flag and an error text, emitting a signal only when
 * either value changes. set() asks the item to change, then reads the status back, so the flag
 * follows the real state rather than the request.
 */
#include "LoginSetting.h"

namespace tz {

const QString LoginSetting::approvalText = QStringLiteral("Allow Tezmorin in System Settings → Login Items.");

// m_item is declared before m_enabled, so it is already set when readEnabled() runs here.
LoginSetting::LoginSetting(std::shared_ptr<LoginItem> item, QObject* parent)
    : QObject(parent), m_item(std::move(item)), m_enabled(readEnabled())
{
}

bool LoginSetting::readEnabled() const { return m_item && m_item->status() == LoginItemStatus::Enabled; }

void LoginSetting::refresh() { setEnabled(readEnabled()); }

void LoginSetting::set(bool on)
{
    const tl::expected<void, Failure> changed = on ? m_item->enable() : m_item->disable();
    if (!changed) {
        setError(LoginItem::failureText(changed.error()));
        setEnabled(readEnabled());
        return;
    }
    setEnabled(readEnabled());
    // A successful change clears any earlier error unless the item now waits for approval.
    setError(m_item->status() == LoginItemStatus::RequiresApproval ? approvalText : QString());
}

void LoginSetting::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void LoginSetting::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

}  // namespace tz
