#pragma once

#include <QString>

namespace tz {

// The one place that resolves the XDG folders. Tests redirect them through
// XDG_DATA_HOME / XDG_CONFIG_HOME (or HOME) before the first call.
namespace Paths {

// $XDG_DATA_HOME (default ~/.local/share).
QString dataHome();
// $XDG_CONFIG_HOME (default ~/.config).
QString configHome();
// Where the history lives: <dataHome>/Tezmorin/history.json.
QString historyFile();
// The folder of our settings files: <configHome>/Tezmorin.
QString settingsFolder();
// The temporary folder ($TMPDIR, default /tmp).
QString temporaryFolder();

}  // namespace Paths
}  // namespace tz
