/*
 * Translates between stored virtual key codes, Linux evdev and X keycodes, and Qt keys through a
 * single table of rows. Each lookup is a linear scan that returns the first matching row. X
 * keycodes are evdev codes shifted by 8, and the shift is applied in both directions. The function
 * flag of a row decides which keys KeyEvent marks with the function modifier.
 */
#include "MacKeyCode.h"

#include <Qt>

#include <array>

namespace tz::MacKeyCode {
namespace {

struct Row {
    uint16_t mac;
    uint16_t evdev;  // 0: no Linux key at this position
    int qt;          // 0: no Qt key
    bool function = false;
};

// clang-format off
constexpr Row rows[] = {
    {0, 30, Qt::Key_A}, {1, 31, Qt::Key_S}, {2, 32, Qt::Key_D}, {3, 33, Qt::Key_F}, {4, 35, Qt::Key_H},
    {5, 34, Qt::Key_G}, {6, 44, Qt::Key_Z}, {7, 45, Qt::Key_X}, {8, 46, Qt::Key_C}, {9, 47, Qt::Key_V},
    {10, 86, 0}, {11, 48, Qt::Key_B}, {12, 16, Qt::Key_Q}, {13, 17, Qt::Key_W}, {14, 18, Qt::Key_E},
    {15, 19, Qt::Key_R}, {16, 21, Qt::Key_Y}, {17, 20, Qt::Key_T}, {18, 2, Qt::Key_1}, {19, 3, Qt::Key_2},
    {20, 4, Qt::Key_3}, {21, 5, Qt::Key_4}, {22, 7, Qt::Key_6}, {23, 6, Qt::Key_5}, {24, 13, Qt::Key_Equal},
    {25, 10, Qt::Key_9}, {26, 8, Qt::Key_7}, {27, 12, Qt::Key_Minus}, {28, 9, Qt::Key_8}, {29, 11, Qt::Key_0},
    {30, 27, Qt::Key_BracketRight}, {31, 24, Qt::Key_O}, {32, 22, Qt::Key_U}, {33, 26, Qt::Key_BracketLeft},
    {34, 23, Qt::Key_I}, {35, 25, Qt::Key_P}, {36, 28, Qt::Key_Return}, {37, 38, Qt::Key_L}, {38, 36, Qt::Key_J},
    {39, 40, Qt::Key_Apostrophe}, {40, 37, Qt::Key_K}, {41, 39, Qt::Key_Semicolon}, {42, 43, Qt::Key_Backslash},
    {43, 51, Qt::Key_Comma}, {44, 53, Qt::Key_Slash}, {45, 49, Qt::Key_N}, {46, 50, Qt::Key_M},
    {47, 52, Qt::Key_Period}, {48, 15, Qt::Key_Tab}, {49, 57, Qt::Key_Space}, {50, 41, Qt::Key_QuoteLeft},
    {51, 14, Qt::Key_Backspace}, {53, 1, Qt::Key_Escape}, {54, 126, 0}, {55, 125, Qt::Key_Meta},
    {56, 42, Qt::Key_Shift}, {57, 58, Qt::Key_CapsLock}, {58, 56, Qt::Key_Alt}, {59, 29, Qt::Key_Control},
    {60, 54, 0}, {61, 100, 0}, {62, 97, 0}, {64, 187, Qt::Key_F17, true}, {65, 83, 0}, {67, 55, 0},
    {69, 78, 0}, {71, 69, Qt::Key_Clear}, {72, 115, Qt::Key_VolumeUp}, {73, 114, Qt::Key_VolumeDown},
    {74, 113, Qt::Key_VolumeMute}, {75, 98, 0}, {76, 96, Qt::Key_Enter}, {78, 74, 0},
    {79, 188, Qt::Key_F18, true}, {80, 189, Qt::Key_F19, true}, {81, 117, 0}, {82, 82, 0}, {83, 79, 0},
    {84, 80, 0}, {85, 81, 0}, {86, 75, 0}, {87, 76, 0}, {88, 77, 0}, {89, 71, 0}, {90, 190, Qt::Key_F20, true},
    {91, 72, 0}, {92, 73, 0}, {93, 124, Qt::Key_yen}, {94, 89, 0}, {95, 95, 0},
    {96, 63, Qt::Key_F5, true}, {97, 64, Qt::Key_F6, true}, {98, 65, Qt::Key_F7, true}, {99, 61, Qt::Key_F3, true},
    {100, 66, Qt::Key_F8, true}, {101, 67, Qt::Key_F9, true}, {103, 87, Qt::Key_F11, true},
    {105, 183, Qt::Key_F13, true}, {106, 186, Qt::Key_F16, true}, {107, 184, Qt::Key_F14, true},
    {109, 68, Qt::Key_F10, true}, {110, 127, Qt::Key_Menu}, {111, 88, Qt::Key_F12, true},
    {113, 185, Qt::Key_F15, true}, {114, 110, Qt::Key_Insert, true}, {115, 102, Qt::Key_Home, true},
    {116, 104, Qt::Key_PageUp, true}, {117, 111, Qt::Key_Delete, true}, {118, 62, Qt::Key_F4, true},
    {119, 107, Qt::Key_End, true}, {120, 60, Qt::Key_F2, true}, {121, 109, Qt::Key_PageDown, true},
    {122, 59, Qt::Key_F1, true}, {123, 105, Qt::Key_Left, true}, {124, 106, Qt::Key_Right, true},
    {125, 108, Qt::Key_Down, true}, {126, 103, Qt::Key_Up, true},
};
// clang-format on

constexpr int xOffset = 8;  // X keycode = evdev code + 8

// Returns null for codes with no row, which every public lookup below turns into its own "none"
// value.
const Row* byMac(uint32_t mac)
{
    for (const Row& row : rows)
        if (row.mac == mac)
            return &row;
    return nullptr;
}

}  // namespace

uint16_t fromXKeycode(uint32_t xKeycode)
{
    // Keycodes of 8 and below have no evdev code. Returning here also keeps the unsigned
    // subtraction below from wrapping.
    if (xKeycode <= xOffset)
        return unknown;
    // Example: X keycode 55 is evdev 47, which the table maps to virtual code 9.
    for (const Row& row : rows)
        if (row.evdev == xKeycode - xOffset)
            return row.mac;
    return unknown;
}

uint16_t fromQtKey(int key)
{
    // Qt reports letters upper-case; a lower-case letter still names its key.
    if (key >= 'a' && key <= 'z')
        key -= 'a' - 'A';
    // The shifted punctuation of the US layout sits on the unshifted key.
    static constexpr std::array<std::pair<int, int>, 22> shifted = {{
        {Qt::Key_Exclam, Qt::Key_1}, {Qt::Key_At, Qt::Key_2}, {Qt::Key_NumberSign, Qt::Key_3},
        {Qt::Key_Dollar, Qt::Key_4}, {Qt::Key_Percent, Qt::Key_5}, {Qt::Key_AsciiCircum, Qt::Key_6},
        {Qt::Key_Ampersand, Qt::Key_7}, {Qt::Key_ParenLeft, Qt::Key_9}, {Qt::Key_ParenRight, Qt::Key_0},
        {Qt::Key_Underscore, Qt::Key_Minus}, {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
        {Qt::Key_BraceRight, Qt::Key_BracketRight}, {Qt::Key_Bar, Qt::Key_Backslash},
        {Qt::Key_Colon, Qt::Key_Semicolon}, {Qt::Key_QuoteDbl, Qt::Key_Apostrophe}, {Qt::Key_Less, Qt::Key_Comma},
        {Qt::Key_Greater, Qt::Key_Period}, {Qt::Key_Question, Qt::Key_Slash}, {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
        {Qt::Key_Backtab, Qt::Key_Tab}, {Qt::Key_Asterisk, Qt::Key_8}, {Qt::Key_Plus, Qt::Key_Equal},
    }};
    // No target is also a source, so at most one replacement applies. Qt::Key_Exclam becomes
    // Qt::Key_1, which maps to virtual code 18.
    for (const auto& [from, to] : shifted)
        if (key == from)
            key = to;
    for (const Row& row : rows)
        if (row.qt != 0 && row.qt == key)
            return row.mac;
    return unknown;
}

std::optional<uint8_t> xKeycode(uint32_t macKey)
{
    const Row* row = byMac(macKey);
    // X keycodes fit in a byte, so a row whose evdev code plus 8 exceeds 255 has no X keycode.
    if (!row || row->evdev == 0 || row->evdev + xOffset > 255)
        return std::nullopt;
    return uint8_t(row->evdev + xOffset);
}

int qtKey(uint32_t macKey)
{
    const Row* row = byMac(macKey);
    // Returns 0 both for unknown codes and for rows that carry no Qt key.
    return row ? row->qt : 0;
}

bool isFunctionKey(uint32_t macKey)
{
    // False for any code with no row.
    const Row* row = byMac(macKey);
    return row && row->function;
}

}  // namespace tz::MacKeyCode
