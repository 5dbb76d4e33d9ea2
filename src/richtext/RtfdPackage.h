#pragma once

#include "RichText.h"
#include "platform/Failure.h"

#include <QString>

#include <optional>

namespace tz::RtfdPackage {

// Reads an RTFD package folder: TXT.rtf, each \NeXTGraphic taking the bytes of
// the regular file it names in the folder. A name that is not a single entry
// ("../x", "a/b", "."), a symbolic link, a folder or a file past 512 MiB gives
// an attachment without bytes. None when TXT.rtf is missing, not a regular
// file, past 64 MiB or not RTF.
std::optional<RichText> read(const QString& folder);

// Writes `text` as an RTFD package at `folder` (FlatRtfd::documentWrapper):
// first into a new hidden folder beside it, then moved into place, replacing
// whatever was there whole; on failure the destination is left as it was and
// nothing else remains. Attachment files get safe single-component names, so
// nothing is ever written outside the package. `staging`, when given, is the
// new folder to build it in (the caller removes what is left there after a
// failure). The failure's detail is a sentence for logs.
tl::expected<void, Failure> write(const RichText& text, const QString& folder, const QString& staging = {});

}  // namespace tz::RtfdPackage
