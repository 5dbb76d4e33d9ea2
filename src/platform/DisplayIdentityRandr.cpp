/*
 * Gives each Qt screen an EDID-based identity on X11 through RandR. describe starts from the Qt
 * fallback and asks the server for the current screen resources. It finds the output that drives a
 * CRTC and bears the QScreen's name, then replaces the id with one derived from that output's EDID
 * property and the size with its CRTC's current size. Any request that fails leaves the fallback
 * values in place. randrDisplayIdentity returns null without a connection or the RandR extension,
 * so the caller uses the fallback backend instead.
 */
#include "PlatformX11.h"

#include "DisplayIdentity.h"
#include "Edid.h"
#include "Xcb.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tz {
namespace {

using Xcb::reply;

class RandrIdentity final : public DisplayIdentity {
public:
    RandrIdentity(xcb_connection_t* connection, xcb_window_t root) : m_connection(connection), m_root(root)
    {
        // only_if_exists is 1, so the atom stays NONE when no client ever created "EDID", and
        // edid() then makes no property request.
        auto atom = reply(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 1, 4, "EDID"), nullptr));
        m_edid = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    DisplayDescription describe(const QScreen& screen) const override
    {
        DisplayDescription description = fallback(screen);
        auto resources = reply(xcb_randr_get_screen_resources_current_reply(
            m_connection, xcb_randr_get_screen_resources_current(m_connection, m_root), nullptr));
        if (!resources)
            return description;
        const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
        const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
        for (int i = 0; i < count; ++i) {
            auto info = reply(xcb_randr_get_output_info_reply(
                m_connection, xcb_randr_get_output_info(m_connection, outputs[i], resources->config_timestamp), nullptr));
            // An output without a CRTC shows nothing; outputs are matched to the screen by name
            // only.
            if (!info || info->crtc == XCB_NONE || outputName(info.get()) != screen.name())
                continue;
            // A missing or malformed EDID keeps the fallback id, but the size may still be read.
            if (const auto id = Edid::displayId(edid(outputs[i])))
                description.id = *id;
            readPixelSize(info->crtc, resources->config_timestamp, description);
            // Only the first matching output counts.
            break;
        }
        return description;
    }

private:
    static QString outputName(xcb_randr_get_output_info_reply_t* info)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info)),
                                 xcb_randr_get_output_info_name_length(info));
    }

    QByteArray edid(xcb_randr_output_t output) const
    {
        if (m_edid == XCB_ATOM_NONE)
            return {};
        // The length is in 32-bit units: 128 of them fetch up to 512 bytes, more than the 128-byte
        // base block displayId needs.
        auto property = reply(xcb_randr_get_output_property_reply(
            m_connection, xcb_randr_get_output_property(m_connection, output, m_edid, XCB_ATOM_ANY, 0, 128, 0, 0),
            nullptr));
        // Format 8 means byte data; other formats cannot be an EDID block.
        if (!property || property->format != 8)
            return {};
        return QByteArray(reinterpret_cast<const char*>(xcb_randr_get_output_property_data(property.get())),
                          xcb_randr_get_output_property_data_length(property.get()));
    }

    // The pixels the output shows now, in the orientation it shows them.
    void readPixelSize(xcb_randr_crtc_t crtc, xcb_timestamp_t timestamp, DisplayDescription& description) const
    {
        auto info = reply(
            xcb_randr_get_crtc_info_reply(m_connection, xcb_randr_get_crtc_info(m_connection, crtc, timestamp), nullptr));
        // A zero size, as from a CRTC turned off between requests, keeps the fallback size.
        if (!info || info->width == 0 || info->height == 0)
            return;
        description.pixelWidth = info->width;
        description.pixelHeight = info->height;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_edid = XCB_ATOM_NONE;
};

}  // namespace

std::shared_ptr<DisplayIdentity> randrDisplayIdentity()
{
    xcb_connection_t* connection = Xcb::qtConnection();
    if (!connection)
        return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!extension || !extension->present)
        return nullptr;
    // Only the first root screen of the connection is used.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return nullptr;
    return std::make_shared<RandrIdentity>(connection, screen->root);
}

}  // namespace tz
