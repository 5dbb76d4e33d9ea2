#pragma once

#include <QWidget>

namespace tz {

class Store;

// The Appearance page: the appearance wells, the WINDOW THEME strip and the
// TRAY ICON card. Every choice is written through the preferences setter.
class SettingsAppearancePage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsAppearancePage(Store* store, QWidget* parent = nullptr);
};

}  // namespace tz
