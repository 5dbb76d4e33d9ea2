// Reads the screen for the X11 tests, so they need no image tools.
//   tz_pixel_probe at <x> <y>                                 prints the colour there as rrggbb
//   tz_pixel_probe find <x> <y> <w> <h> <rrggbb> [<tolerance>] prints "x y" of the first pixel of
//       that colour in the rectangle, row by row (exit 1 when there is none)
//   tz_pixel_probe hash <x> <y> <w> <h>                       prints a checksum of the rectangle's
//       pixels, to tell whether anything in it changed
//   tz_pixel_probe dump <x> <y> <w> <h>                       prints the rectangle's pixels as rrggbb,
//       one per line, row by row
//   tz_pixel_probe root <rrggbb>                              paints the desktop (the root window) in
//       that colour
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Pixel {
    int r, g, b;
};

// The rectangle of the root window as 32-bit pixels; empty when it cannot be read.
std::vector<Pixel> readRoot(int x, int y, int w, int h)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::vector<Pixel> pixels;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return pixels;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h), ~0u),
        nullptr);
    // A 24-bit screen stores each pixel in 4 bytes, blue first.
    if (reply && reply->depth >= 24 && xcb_get_image_data_length(reply) >= w * h * 4) {
        const uint8_t* data = xcb_get_image_data(reply);
        pixels.reserve(size_t(w) * size_t(h));
        for (int i = 0; i < w * h; ++i)
            pixels.push_back({data[i * 4 + 2], data[i * 4 + 1], data[i * 4]});
    }
    std::free(reply);
    xcb_disconnect(c);
    return pixels;
}

bool parseColour(const char* text, Pixel& colour)
{
    unsigned value = 0;
    if (std::strlen(text) != 6 || std::sscanf(text, "%6x", &value) != 1)
        return false;
    colour = {int(value >> 16) & 0xff, int(value >> 8) & 0xff, int(value) & 0xff};
    return true;
}

// The server resets the root when its last client leaves: call it while another client (the window
// manager) is connected.
int paintRoot(const Pixel& colour)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t pixel = uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | uint32_t(colour.b);
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "dump") == 0) {
        const std::vector<Pixel> pixels = readRoot(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        if (pixels.empty())
            return 2;
        for (const Pixel& p : pixels)
            std::printf("%02x%02x%02x\n", p.r, p.g, p.b);
        return 0;
    }
    Pixel root{};
    if (argc == 3 && std::strcmp(argv[1], "root") == 0 && parseColour(argv[2], root))
        return paintRoot(root);
    if (argc == 4 && std::strcmp(argv[1], "at") == 0) {
        const std::vector<Pixel> pixels = readRoot(std::atoi(argv[2]), std::atoi(argv[3]), 1, 1);
        if (pixels.empty())
            return 2;
        std::printf("%02x%02x%02x\n", pixels[0].r, pixels[0].g, pixels[0].b);
        return 0;
    }
    if (argc == 6 && std::strcmp(argv[1], "hash") == 0) {
        const std::vector<Pixel> pixels = readRoot(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        if (pixels.empty())
            return 2;
        // FNV-1a over the colours.
        uint64_t hash = 1469598103934665603ull;
        for (const Pixel& p : pixels)
            for (const int channel : {p.r, p.g, p.b})
                hash = (hash ^ uint64_t(channel)) * 1099511628211ull;
        std::printf("%016llx\n", static_cast<unsigned long long>(hash));
        return 0;
    }
    Pixel wanted{};
    if ((argc == 7 || argc == 8) && std::strcmp(argv[1], "find") == 0 && parseColour(argv[6], wanted)) {
        const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
        const int tolerance = argc == 8 ? std::atoi(argv[7]) : 0;
        const std::vector<Pixel> pixels = readRoot(x, y, w, h);
        if (pixels.empty())
            return 2;
        for (int i = 0; i < w * h; ++i) {
            const Pixel& p = pixels[size_t(i)];
            if (std::max({std::abs(p.r - wanted.r), std::abs(p.g - wanted.g), std::abs(p.b - wanted.b)}) <= tolerance) {
                std::printf("%d %d\n", x + i % w, y + i / w);
                return 0;
            }
        }
        return 1;
    }
    std::fputs("usage: tz_pixel_probe at <x> <y> | find <x> <y> <w> <h> <rrggbb> [<tolerance>] | hash <x> <y> <w> <h>"
               " | dump <x> <y> <w> <h> | root <rrggbb>\n",
               stderr);
    return 2;
}
