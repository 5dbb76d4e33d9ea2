/*
 * Implements hot keys as passive key grabs on a private X connection. open() connects and finds
 * the screen's root; the constructor reads the modifier masks and watches the socket, so
 * readEvents() runs when the server sends data. registerHotKey() turns key and modifiers into a
 * Grab and counts registrations per Grab, grabbing on the first and ungrabbing on the last.
 * readEvents() turns grabbed key presses into pressed() for the newest matching registration and,
 * after a mapping change, regrabs every combination with the new masks.
 */
#include "HotKeyXcb.h"

#include "MacKeyCode.h"
#include "KeyBinding.h"
#include "Xcb.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtGui/private/qtx11extras_p.h>

#include <xcb/xcb.h>

namespace tz {
namespace {

using Xcb::reply;

constexpr uint32_t numLockSym = 0xff7f;
constexpr uint32_t altSyms[] = {0xffe9, 0xffea};    // Alt_L, Alt_R
constexpr uint32_t superSyms[] = {0xffeb, 0xffec};  // Super_L, Super_R

}  // namespace

std::unique_ptr<HotKeyXcb> HotKeyXcb::open(const QByteArray& display)
{
    int screenNumber = 0;
    // screenNumber receives the display's default screen; a failed connection still has to be
    // disconnected.
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks to that screen's root; a display listing fewer screens gives null.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<HotKeyXcb>(new HotKeyXcb(connection, screens.data->root));
}

HotKeyXcb::HotKeyXcb(xcb_connection_t* connection, uint32_t root) : m_connection(connection), m_root(root)
{
    readMasks();
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HotKeyXcb::readEvents);
}

HotKeyXcb::~HotKeyXcb()
{
    // The notifier goes before the connection, so it never watches a closed descriptor.
    delete m_notifier;
    // Closing the connection releases every grab it holds.
    xcb_disconnect(m_connection);
}

std::optional<HotKeyService::Registration> HotKeyXcb::registerHotKey(uint32_t key, uint32_t modifiers, HotKeyID id)
{
    const std::optional<uint8_t> keycode = MacKeyCode::xKeycode(key);
    // Keys without an X keycode and modifier bits outside KeyBinding::allModifiers are refused.
    if (!keycode || (modifiers & ~KeyBinding::allModifiers))
        return std::nullopt;
    const Grab combination{*keycode, xModifiers(modifiers)};
    // A second registration of the same combination only raises its count from 1 to 2 with no
    // server request; a failed first grab removes the zero entry that operator[] created.
    int& count = m_grabCount[combination];
    if (count == 0 && !grab(combination)) {
        m_grabCount.erase(combination);
        return std::nullopt;
    }
    ++count;
    const Registration registration = m_next++;
    m_registrations.emplace(registration, Entry{combination, id});
    return registration;
}

void HotKeyXcb::unregisterHotKey(Registration registration)
{
    const auto entry = m_registrations.find(registration);
    if (entry == m_registrations.end())
        return;
    const Grab combination = entry->second.grab;
    m_registrations.erase(entry);
    // Grabs stay while any registration of the combination remains.
    if (--m_grabCount[combination] == 0) {
        m_grabCount.erase(combination);
        ungrab(combination);
    }
}

uint16_t HotKeyXcb::xModifiers(uint32_t modifiers) const
{
    uint16_t mask = 0;
    // Command maps to Control, option to Alt's mask and control to Super's: command plus shift
    // gives Control|Shift, 0x4|0x1 = 0x5.
    if (modifiers & KeyBinding::command)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & KeyBinding::option)
        mask |= m_masks.alt;
    if (modifiers & KeyBinding::control)
        mask |= m_masks.super;
    if (modifiers & KeyBinding::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

std::vector<uint16_t> HotKeyXcb::lockVariants() const
{
    // With Num Lock on Mod2 (0x10) there are four variants, 0, Lock, 0x10 and 0x10|Lock; without a
    // Num Lock modifier there are only two.
    std::vector<uint16_t> variants = {0, XCB_MOD_MASK_LOCK};
    if (m_masks.numLock) {
        variants.push_back(m_masks.numLock);
        variants.push_back(m_masks.numLock | XCB_MOD_MASK_LOCK);
    }
    return variants;
}

bool HotKeyXcb::grab(const Grab& combination)
{
    // All lock variants or none: a refused one (another program holds it)
    // releases those already made.
    std::vector<xcb_void_cookie_t> cookies;
    // All requests go out before any check, so one round trip answers them all.
    for (const uint16_t lock : lockVariants())
        cookies.push_back(xcb_grab_key_checked(m_connection, 1, m_root, combination.second | lock, combination.first,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool granted = true;
    for (const xcb_void_cookie_t cookie : cookies)
        if (reply(xcb_request_check(m_connection, cookie)))
            granted = false;
    // Ungrabs every variant, including refused ones, so the combination is never left half-held.
    if (!granted)
        ungrab(combination);
    xcb_flush(m_connection);
    // Replies read above may have queued events the socket no longer announces.
    QMetaObject::invokeMethod(this, &HotKeyXcb::readEvents, Qt::QueuedConnection);
    return granted;
}

void HotKeyXcb::ungrab(const Grab& combination)
{
    // Ungrabbing a variant another program holds does not touch its grab.
    for (const uint16_t lock : lockVariants())
        xcb_ungrab_key(m_connection, combination.first, m_root, combination.second | lock);
    // A round trip: once this returns the server has released the keys, so a
    // program that asks for them next gets them.
    reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void HotKeyXcb::readMasks()
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const uint8_t first = setup->min_keycode;
    // The mapping covers every keycode from min to max, each row holding keysyms_per_keycode
    // symbols.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = reply(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, first, uint8_t(count)), nullptr));
    auto modifiers = reply(xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!mapping || !modifiers)
        return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    const auto keycodeHolds = [&](uint8_t keycode, std::initializer_list<uint32_t> wanted) {
        // Unused slots in the modifier table are keycode 0, below first, so they never match.
        if (keycode < first || keycode - first >= count)
            return false;
        for (int i = 0; i < perKey; ++i)
            for (const uint32_t sym : wanted)
                if (syms[(keycode - first) * perKey + i] == sym)
                    return true;
        return false;
    };
    // The modifier (Mod1..Mod5) that one of these keys sets; `fallback` when none.
    const xcb_keycode_t* table = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    const auto maskOf = [&](std::initializer_list<uint32_t> wanted, uint16_t fallback) -> uint16_t {
        // Rows 0 to 2 are Shift, Lock and Control; row 3 is Mod1, whose mask 1 << 3 is 0x8.
        for (int modifier = 3; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                if (keycodeHolds(table[modifier * perModifier + i], wanted))
                    return uint16_t(1u << modifier);
        return fallback;
    };
    m_masks.alt = maskOf({altSyms[0], altSyms[1]}, XCB_MOD_MASK_1);
    m_masks.super = maskOf({superSyms[0], superSyms[1]}, XCB_MOD_MASK_4);
    // Fallback 0 means no Num Lock modifier, so lockVariants() then grabs only two variants.
    m_masks.numLock = maskOf({numLockSym}, 0);
}

void HotKeyXcb::mappingChanged()
{
    // Release with the old masks, grab again with the new ones.
    for (const auto& [combination, count] : m_grabCount)
        ungrab(combination);
    const Masks old = m_masks;
    // Only after the ungrab loop: ungrab() built its lock variants from the old m_masks.
    readMasks();
    std::map<Grab, int> counts;
    for (auto& [registration, entry] : m_registrations) {
        Grab& combination = entry.grab;
        // Alt and Super bits move to their new masks while Shift and Control are kept: if Alt
        // moves from 0x8 to 0x20, a grab of 0x8 becomes 0x20.
        uint16_t modifiers = combination.second & ~(old.alt | old.super);
        if (combination.second & old.alt)
            modifiers |= m_masks.alt;
        if (combination.second & old.super)
            modifiers |= m_masks.super;
        combination.second = modifiers;
        // Counts are rebuilt because two combinations may now coincide.
        ++counts[combination];
    }
    m_grabCount = std::move(counts);
    // A combination another program took meanwhile stays lost until replaced.
    for (const auto& [combination, count] : m_grabCount)
        grab(combination);
}

void HotKeyXcb::readEvents()
{
    if (xcb_connection_has_error(m_connection)) {
        // The server went away: nothing will arrive any more.
        m_notifier->setEnabled(false);
        return;
    }
    bool mappingDirty = false;
    // Drains every queued event; nothing blocks when the queue is empty.
    while (auto event = reply(xcb_poll_for_event(m_connection))) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            mappingDirty = true;
            continue;
        }
        if (type != XCB_KEY_PRESS)
            continue;
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
        // Lock bits are masked out, so a press with Caps or Num Lock on matches the lock-free Grab
        // key.
        const uint16_t held = press->state
                            & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_masks.alt | m_masks.super);
        const Grab combination{press->detail, held};
        std::optional<HotKeyID> newest;
        // The map is in registration order, so the last match is the newest.
        for (const auto& [registration, entry] : m_registrations)
            if (entry.grab == combination)
                newest = entry.id;
        if (!newest)
            continue;
        // The press is the user's latest action: windows shown for it may take the focus.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QX11Info::setAppTime(press->time);
            QX11Info::setAppUserTime(press->time);
        }
        emit pressed(*newest);
    }
    // Handled after the drain, once, however many mapping notices arrived.
    if (mappingDirty)
        mappingChanged();
}

}  // namespace tz
