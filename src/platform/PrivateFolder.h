#pragma once

#include <QString>

namespace tz {

// The folders that hold the user's history and settings: owner-only, and
// never one that another user owns or can change.
namespace PrivateFolder {

// Creates `folder` and its missing parents (new ones owner-only, 0700), and makes
// `folder` itself owner-only when the user owns it. Returns the one message that
// says why the folder is refused (another user's, or writable by others and the
// mode cannot be changed); empty when it can be used.
QString prepare(const QString& folder);

// The message for a folder that cannot be used; the reason is a short clause.
QString refusal(const QString& folder, const QString& reason);

}  // namespace PrivateFolder
}  // namespace tz
