/*
 * Builds the PNG file names of the render images: state joins theme, appearance, layout, state
 * number and view with hyphens, and combination joins theme, appearance and a suffix.
 */
#include "NativeRenderName.h"

namespace tz::NativeRenderName {

QString layout(bool previewRight)
{
    return previewRight ? QStringLiteral("stack-preview") : QStringLiteral("preview-stack");
}

QString state(const QString& theme, const QString& appearance, bool previewRight, int state, const QString& view)
{
    return QStringLiteral("%1-%2-%3-%4-%5.png").arg(theme, appearance, layout(previewRight)).arg(state).arg(view);
}

QString combination(const QString& theme, const QString& appearance, const QString& suffix)
{
    return QStringLiteral("%1-%2-%3.png").arg(theme, appearance, suffix);
}

}  // namespace tz::NativeRenderName
