#pragma once

#include <QSizeF>

namespace tz::ImageZoom {

inline constexpr double minimum = 0.001;
inline constexpr double maximum = 32;

// The magnification at which `pixels` fit a viewport of `viewport` logical
// pixels on a display of `backingScale` device pixels per logical pixel; never
// above 1 (pixel-exact), 1 for an empty image or viewport.
double fit(const QSizeF& pixels, const QSizeF& viewport, double backingScale);
// `zoom` within minimum...maximum; 1 when it is not finite.
double clamp(double zoom);

}  // namespace tz::ImageZoom
