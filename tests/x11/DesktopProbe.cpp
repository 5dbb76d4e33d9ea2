// Reads and sets what the desktop shows, for the end-to-end desktop test.
//   tz_desktop_probe root-color RRGGBB     paints the root window (the desktop) in that colour
//   tz_desktop_probe pixels X Y W H        prints the screen's pixels in that area as RRGGBB, one per line
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_screen_t* screenOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }

int rootColor(xcb_connection_t* c, const char* hex)
{
    const uint32_t pixel = uint32_t(std::strtoul(hex, nullptr, 16));
    const xcb_window_t root = screenOf(c)->root;
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return 0;
}

// Without a compositor the root's image is what the screen shows, windows included.
int pixels(xcb_connection_t* c, int x, int y, int w, int h)
{
    xcb_screen_t* screen = screenOf(c);
    if (screen->root_depth < 24)
        return 2;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h), ~0u),
        nullptr);
    if (!image)
        return 1;
    const uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    // 24-bit TrueColor in 32-bit little-endian pixels: blue, green, red, pad.
    for (int i = 0; i + 3 < length && i / 4 < w * h; i += 4)
        std::printf("%02x%02x%02x\n", data[i + 2], data[i + 1], data[i]);
    std::free(image);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    int status = 2;
    if (std::strcmp(argv[1], "root-color") == 0 && argc == 3)
        status = rootColor(c, argv[2]);
    else if (std::strcmp(argv[1], "pixels") == 0 && argc == 6)
        status = pixels(c, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    xcb_disconnect(c);
    return status;
}
