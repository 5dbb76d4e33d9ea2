#pragma once

#include <QString>

namespace tz {

// File names of the render-validation images, inside the output folder.
namespace NativeRenderName {

// "stack-preview" when the preview shelf sits on the right, else "preview-stack".
QString layout(bool previewRight);
// T-A-L-n-<view>.png, for the views of one state ("main", "stack", "preview").
QString state(const QString& theme, const QString& appearance, bool previewRight, int state, const QString& view);
// T-A-<suffix>.png ("image-preview", "file-preview", "settings-General"…).
QString combination(const QString& theme, const QString& appearance, const QString& suffix);

}  // namespace NativeRenderName
}  // namespace tz
