#pragma once

#include "core/Clip.h"

#include <functional>

namespace tz {

class Store;

namespace SelfTests {

// The catalogue's fixtures that the export checks use; the checks make the
// export-only fixtures (folder, transparent clip, source file, file clips) themselves.
struct ExportFixtures {
    const Clip& image;
    const Clip& textA;
    const Clip& object;
    const Clip& composed;
    Store& store;
    // The catalogue's check that falls between the text and the JPEG matte
    // checks (recopy of the decoded clip), so that the lines keep their order.
    std::function<void()> afterTextChecks = {};
};

// The export checks, from "export … has decodable image bytes" to "exported rich
// composition retains both images and text", with the encoder capability line.
// The export folder is removed when they end.
void exportChecks(const ExportFixtures& fixtures);

}  // namespace SelfTests
}  // namespace tz
