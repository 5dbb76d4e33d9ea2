/*
 * Checks how key input becomes a shortcut binding. KeyBinding::from accepts or refuses recorded
 * KeyEvents, a binding is named with Linux key names, stored as a JSON record and read back
 * strictly, and only combinations a recording could produce count as acceptable. The last two
 * tests cover KeyEvent::from, which turns Qt key events into key positions and modifier flags, and
 * MacKeyCode, which maps positions to X keycodes and back.
 */
#include "platform/KeyBinding.h"
#include "platform/KeyEvent.h"
#include "platform/MacKeyCode.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace tz {
namespace {

// Short names for KeyEvent's modifier flags, used in the case table below.
constexpr uint32_t cmd = KeyEvent::command, opt = KeyEvent::option, ctl = KeyEvent::control, sft = KeyEvent::shift,
                   fn = KeyEvent::function, caps = KeyEvent::capsLock;

struct FromCase {
    const char* name;
    uint32_t flags;
    uint16_t keyCode;
    const char* characters;
    std::optional<KeyBinding> expected;
};

TEST(KeyBindingTest, FromAcceptsOrRefusesEachCombination)
{
    const auto binding = [](uint32_t key, uint32_t modifiers, const char* label) {
        return std::optional<KeyBinding>(KeyBinding{key, modifiers, QString::fromUtf8(label)});
    };
    // The expected modifier bits are command 0x100, shift 0x200, option 0x800 and control 0x1000.
    // So Shift-Ctrl-Alt-Space is 0x100|0x200|0x800 = 0xB00. The label is the upper-cased
    // character, and Caps Lock adds no bit: Ctrl-Alt-V with Caps Lock still gives 0x900. Whether
    // Ctrl alone is refused depends on the key: Ctrl-Q and Ctrl-Space are refused, while Ctrl-K is
    // accepted.
    const FromCase cases[] = {
        {"V alone", 0, 9, "v", std::nullopt},
        {"Shift-V", sft, 9, "v", std::nullopt},
        {"Alt-V", opt, 9, "v", binding(9, 0x800, "V")},
        {"Ctrl-Alt-V", cmd | opt, 9, "v", binding(9, 0x900, "V")},
        {"Ctrl-Q", cmd, 12, "q", std::nullopt},
        {"Ctrl-Space", cmd, 49, " ", std::nullopt},
        {"Shift-Ctrl-Q", cmd | sft, 12, "q", binding(12, 0x300, "Q")},
        {"Shift-Ctrl-Alt-Space", cmd | opt | sft, 49, " ", binding(49, 0xB00, " ")},
        {"Ctrl-Alt-Space", cmd | opt, 49, " ", std::nullopt},
        {"Ctrl-Alt-Escape", cmd | opt, 53, "\x1b", std::nullopt},
        {"Super-Space", ctl, 49, " ", std::nullopt},
        {"Super-Alt-Space", ctl | opt, 49, " ", std::nullopt},
        {"Super-Ctrl-Space", ctl | cmd, 49, " ", std::nullopt},
        {"Ctrl-Return", cmd, 36, "\r", std::nullopt},
        {"Alt-Tab", opt, 48, "\t", std::nullopt},
        {"Super-Up", ctl | fn, 126, "x", std::nullopt},
        {"Super-Up without the function flag", ctl, 126, "x", std::nullopt},
        {"Ctrl-F5", cmd | fn, 96, "x", std::nullopt},
        {"key code above 127", cmd | opt, 128, "x", std::nullopt},
        {"no characters", cmd | opt, 9, "", std::nullopt},
        {"Caps Lock with Ctrl-Q", cmd | caps, 12, "q", std::nullopt},
        {"Caps Lock with Ctrl-Alt-V", cmd | opt | caps, 9, "v", binding(9, 0x900, "V")},
        {"Ctrl-K", cmd, 40, "k", binding(40, 0x100, "K")},
        {"Super-Shift-Ctrl-K", ctl | sft | cmd, 40, "k", binding(40, 0x1300, "K")},
    };
    for (const FromCase& c : cases)
        EXPECT_EQ(KeyBinding::from({c.flags, c.keyCode, QString::fromUtf8(c.characters), false}), c.expected) << c.name;
}

TEST(KeyBindingTest, DisplayNamesTheLinuxKeys)
{
    // The standard binding is key 9 with 0x900. Command is shown as Ctrl and control as Super, in
    // the order Super, Ctrl, Shift.
    EXPECT_EQ(KeyBinding::standard().display(), QStringLiteral("Ctrl+Alt+V"));
    EXPECT_EQ((KeyBinding{40, 0x1300, QStringLiteral("K")}).display(), QStringLiteral("Super+Ctrl+Shift+K"));
}

TEST(KeyBindingTest, RecordKeepsMemberOrderAndReadsStrictly)
{
    // 2304 is 0x900. The record writes key, modifiers and label in that fixed order.
    EXPECT_EQ(KeyBinding::standard().record(), QByteArray(R"({"key":9,"modifiers":2304,"label":"V"})"));
    const KeyBinding quoted{39, 0x100, QStringLiteral("\"")};
    // A quote in the label must be escaped by record() to survive the round trip.
    EXPECT_EQ(KeyBinding::fromRecord(quoted.record()), quoted);
    // Reading accepts members in any order and ignores unknown ones.
    EXPECT_EQ(KeyBinding::fromRecord(R"({"label":"K","extra":1,"modifiers":256,"key":40})"),
              (KeyBinding{40, 256, QStringLiteral("K")}));
    // The record is refused when it is empty or not an object, when the label is missing or not a
    // string, when key is negative, fractional or a string, or when modifiers is 2^32 and so
    // beyond 32 bits.
    for (const char* unreadable : {"", "[]", "{\"key\":9,\"modifiers\":2304}", "{\"key\":-1,\"modifiers\":2304,\"label\":\"V\"}",
                                   "{\"key\":9.5,\"modifiers\":2304,\"label\":\"V\"}",
                                   "{\"key\":9,\"modifiers\":4294967296,\"label\":\"V\"}",
                                   "{\"key\":\"9\",\"modifiers\":2304,\"label\":\"V\"}", "{\"key\":9,\"modifiers\":2304,\"label\":1}"})
        EXPECT_FALSE(KeyBinding::fromRecord(unreadable)) << unreadable;
}

TEST(KeyBindingTest, OnlyBindingsARecordingCouldMakeAreAcceptable)
{
    EXPECT_TRUE(KeyBinding::standard().isAcceptable());
    // In order, these are refused: no modifier, Shift only, command alone with V, a bit outside
    // the four modifiers (0x2), an empty label, key 200 above 127, Return, and Super-Alt on Space
    // (0x1800).
    const KeyBinding refused[] = {{9, 0, QStringLiteral("V")},       {9, 0x200, QStringLiteral("V")},
                                  {9, 0x100, QStringLiteral("V")},   {9, 0x900 | 0x2, QStringLiteral("V")},
                                  {9, 0x900, QString()},             {200, 0x900, QStringLiteral("V")},
                                  {36, 0x900, QStringLiteral("\r")}, {49, 0x1800, QStringLiteral(" ")}};
    for (const KeyBinding& binding : refused)
        EXPECT_FALSE(binding.isAcceptable()) << binding.key << " " << binding.modifiers;
}

TEST(KeyEventTest, QtEventsBecomeKeyPositionsAndFlags)
{
    // Without a scan code (events made in-process) the Qt key names the position.
    const QKeyEvent ctrlAltV(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("\x16"));
    // With scan code 0, the position comes from the Qt key. Ctrl maps to command and Alt to
    // option, and the unmodified character is "v" even though the event text is a control
    // character.
    const KeyEvent v = KeyEvent::from(ctrlAltV);
    EXPECT_EQ(v.keyCode, 9);
    EXPECT_EQ(v.modifierFlags, KeyEvent::command | KeyEvent::option);
    EXPECT_EQ(v.charactersIgnoringModifiers, QStringLiteral("v"));

    const QKeyEvent superF5(QEvent::KeyPress, Qt::Key_F5, Qt::MetaModifier);
    // Qt's Meta becomes control, and F5 also carries the function flag.
    EXPECT_EQ(KeyEvent::from(superF5).modifierFlags, KeyEvent::control | KeyEvent::function);
    EXPECT_EQ(KeyEvent::from(superF5).keyCode, 96);

    // A scan code wins: a German keyboard types Z at the position of the US Y (X keycode 29).
    const QKeyEvent german(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, 29, 0, 0, QStringLiteral("z"));
    EXPECT_EQ(KeyEvent::from(german).keyCode, 16);  // the US Y position
    EXPECT_EQ(KeyEvent::from(german).charactersIgnoringModifiers, QStringLiteral("z"));

    const QKeyEvent exclam(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier);
    // Shift-1 arrives as Key_Exclam, and it still maps to the position of the key that types it.
    EXPECT_EQ(KeyEvent::from(exclam).keyCode, 18);
}

TEST(MacKeyCodeTest, PositionsRoundTripThroughXKeycodes)
{
    // Every Mac code below 128 that has an X keycode must map back to itself.
    for (uint32_t mac = 0; mac < 128; ++mac) {
        if (const std::optional<uint8_t> x = MacKeyCode::xKeycode(mac)) {
            EXPECT_EQ(MacKeyCode::fromXKeycode(*x), mac) << mac;
        }
    }
    EXPECT_EQ(MacKeyCode::xKeycode(9), uint8_t(55));  // V
    EXPECT_FALSE(MacKeyCode::xKeycode(63));            // Function: no key on Linux keyboards
    EXPECT_EQ(MacKeyCode::fromXKeycode(107), MacKeyCode::unknown);  // Print
}

}  // namespace
}  // namespace tz
