#pragma once

#include "Failure.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tz {

// The application's own login item: whether the desktop starts it when the user
// logs in. The raw values are those the rest of the program compares against.
enum class LoginItemStatus { NotRegistered = 0, Enabled = 1, RequiresApproval = 2, NotFound = 3 };

class LoginItem {
public:
    virtual ~LoginItem() = default;

    // NotFound when the running program cannot be located.
    virtual LoginItemStatus status() const = 0;
    // A failure's detail is the reason, shown to the user through failureText().
    virtual tl::expected<void, Failure> enable() = 0;
    virtual tl::expected<void, Failure> disable() = 0;

    // The user-visible text of a failure to enable or disable.
    static QString failureText(const Failure& failure);

    // The XDG autostart entry of the running program.
    static std::shared_ptr<LoginItem> system();
};

// The freedesktop autostart entry <directory>/tezmorin.desktop. An entry of the
// same name in one of the system's autostart folders (XDG_CONFIG_DIRS) counts
// too, unless ours overrides it with Hidden=true.
class LoginItemAutostart final : public LoginItem {
public:
    LoginItemAutostart(QString directory, QString executable, QStringList systemDirectories);

    LoginItemStatus status() const override;
    tl::expected<void, Failure> enable() override;
    tl::expected<void, Failure> disable() override;

    QString entryPath() const;
    // The Exec value that starts `executable` with no arguments: quoted and
    // escaped as the Desktop Entry specification wants.
    static QString execValue(const QString& executable);

private:
    std::optional<QString> systemEntry() const;
    tl::expected<void, Failure> write(const QByteArray& contents);

    QString m_directory;
    QString m_executable;
    QStringList m_systemDirectories;
};

}  // namespace tz
