#pragma once

#include <QWidget>

namespace tz {

// The About page: the brand mark, the name, the version and the description,
// centred.
class SettingsAboutPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsAboutPage(QWidget* parent = nullptr);
};

}  // namespace tz
