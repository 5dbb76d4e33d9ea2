#pragma once

#include "core/Preferences.h"

#include <QString>

#include <span>

namespace tz {

// What the Appearance page offers, in the order it shows them.
namespace AppearanceChoices {

struct AppearanceChoice {
    tz::Appearance value;
    QString label;
};

struct ThemeChoice {
    tz::Theme value;
    QString label;
    QString swatch;  // six hexadecimal digits
};

std::span<const AppearanceChoice> appearances();
std::span<const ThemeChoice> themes();
std::span<const QString> icons();

// The symbol an icon button shows: none for "feather" (it draws the feather
// outline), "clipboard" for any value it does not know.
QString iconSymbol(const QString& icon);
// The accessibility label of an icon button: "feather icon" and so on.
QString iconLabel(const QString& icon);
// The filled style means nothing to the stack symbol, which has no filled form.
bool filledStyleEnabled(const Preferences& prefs);

}  // namespace AppearanceChoices
}  // namespace tz
