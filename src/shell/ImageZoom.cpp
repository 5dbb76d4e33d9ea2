/*
 * Computes viewer zoom factors: fit shrinks an image to its viewport in device pixels, and clamp
 * bounds any zoom.
 */
#include "ImageZoom.h"

#include <algorithm>
#include <cmath>

namespace tz::ImageZoom {

double fit(const QSizeF& pixels, const QSizeF& viewport, double backingScale)
{
    if (pixels.width() <= 0 || pixels.height() <= 0 || viewport.width() <= 0 || viewport.height() <= 0)
        return 1;
    // 4000×3000 pixels in a 1000×600 viewport at scale 2: min(0.5, 0.4) gives 0.4.
    double z = std::min(viewport.width() * backingScale / pixels.width(),
                        viewport.height() * backingScale / pixels.height());
    z = std::min(z, 1.0);
    return clamp(z);
}

double clamp(double zoom)
{
    if (!std::isfinite(zoom))
        return 1;
    return std::clamp(zoom, minimum, maximum);
}

}  // namespace tz::ImageZoom
