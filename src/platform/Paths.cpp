/*
 * Resolves the XDG data and config folders, from the environment or below the home folder, and
 * builds the history and settings paths under them.
 */
#include "Paths.h"

#include <QDir>

namespace tz::Paths {
namespace {

QString fromEnvironment(const char* variable, const char* fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative values.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    // With the variable unset or relative and home /home/u, this gives /home/u/.local/share for
    // data.
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackBelowHome));
}

}  // namespace

QString dataHome() { return fromEnvironment("XDG_DATA_HOME", ".local/share"); }

QString configHome() { return fromEnvironment("XDG_CONFIG_HOME", ".config"); }

QString historyFile() { return dataHome() + QStringLiteral("/Tezmorin/history.json"); }

QString settingsFolder() { return configHome() + QStringLiteral("/Tezmorin"); }

QString temporaryFolder() { return QDir::tempPath(); }

}  // namespace tz::Paths
