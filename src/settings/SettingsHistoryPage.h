#pragma once

#include <QPointer>
#include <QWidget>

namespace tz {

class Store;

// The History page: capture status and stored items following the store, and
// Clear… asking first in a sheet.
class SettingsHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsHistoryPage(Store* store, QWidget* parent = nullptr);

    // True while the clear confirmation is up.
    bool isConfirmingErase() const { return m_confirmingErase; }

private:
    void confirmErase();

    QPointer<Store> m_store;
    bool m_confirmingErase = false;
};

}  // namespace tz
