/*
 * Builds the Appearance page from groups of choices that each read and write the store's
 * preferences. choiceWell ties a well to one preference field: a click writes the value, and every
 * prefsChanged re-marks the selected well. The selection therefore reflects the store, not the
 * last click. The wells and buttons come from the AppearanceChoices lists, in their order, inside
 * horizontal strips. The lambdas dereference the store without checking, so the page needs a
 * non-null one.
 */
#include "SettingsAppearancePage.h"

#include "AppearanceChoices.h"
#include "AppearanceMiniature.h"
#include "MenuIconButton.h"
#include "PreferenceWrite.h"
#include "SettingsCard.h"
#include "SettingsWell.h"
#include "ToggleSwitch.h"
#include "core/ClipCoding.h"
#include "core/Store.h"
#include "interface/ColorHex.h"
#include "interface/Palette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tz {
namespace {

// A well that writes `value` into the preference `field` and shows itself
// selected while the preference holds it.
template<typename Value>
SettingsWell* choiceWell(Store* store, Value Preferences::*field, Value value, const QString& label,
                         qreal pictureHeight, SettingsWell::Picture picture, SettingsWell::Ring ring = {})
{
    auto* well = new SettingsWell(label, pictureHeight, std::move(picture), std::move(ring));
    // Written even when it is the choice already made: the setter saves and
    // tells the delegate each time.
    QObject::connect(well, &QAbstractButton::clicked, store,
                     [store, field, value] { writePreferences(store, [&](Preferences& p) { p.*field = value; }); });
    // Each well compares the field with its own value, so at most the wells whose value matches
    // show selected.
    const auto show = [well, store, field, value] { well->setSelected(store->prefs().*field == value); };
    QObject::connect(store, &Store::prefsChanged, well, show);
    // Run once now so the selection is right before any change arrives.
    show();
    return well;
}

// The layout comes back through the reference so the caller can fill it; the strip owns it.
QWidget* strip(QHBoxLayout*& layout, int spacing, QMargins margins)
{
    auto* strip = new QWidget;
    layout = new QHBoxLayout(strip);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return strip;
}

QWidget* appearanceWells(Store* store)
{
    // The wells' own room for their outside rings makes up the 5 above and part
    // of each gap, so the pictures share 245 with 14 between them.
    QHBoxLayout* layout = nullptr;
    // With ring margin r, each well reaches r past its picture on both sides. The gap between
    // pictures is therefore (14 − 2r) + r + r = 14, and the top gap is (5 − r) + r = 5.
    QWidget* wells = strip(layout, 14 - 2 * SettingsWell::ringMargin, QMargins(0, 5 - SettingsWell::ringMargin, 0, 5));
    wells->setFixedWidth(245 + 2 * SettingsWell::ringMargin);
    for (const AppearanceChoices::AppearanceChoice& choice : AppearanceChoices::appearances()) {
        const Appearance value = choice.value;
        SettingsWell* well = choiceWell(store, &Preferences::appearance, value, choice.label, AppearanceMiniature::height,
                                        [value](QPainter& painter, const QRectF& rect, const Palette& p) {
                                            // The miniature's system colours follow the palette's
                                            // dark flag at paint time, not at build time.
                                            AppearanceMiniature::paint(painter, rect, value, p.dark);
                                        });
        well->setObjectName(QStringLiteral("appearanceWell.") + ClipCoding::appearanceName(value));
        layout->addWidget(well);
    }
    return wells;
}

QWidget* themeStrip(Store* store)
{
    QHBoxLayout* layout = nullptr;
    QWidget* themes = strip(layout, 8, QMargins(0, 14, 0, 20));
    for (const AppearanceChoices::ThemeChoice& choice : AppearanceChoices::themes()) {
        // Parsed once while building, then captured by value for every paint.
        const QColor swatch = colorFromHex(choice.swatch);
        // The ring is the accent of the theme in use, not of the well's own theme.
        SettingsWell* well = choiceWell(
            store, &Preferences::theme, choice.value, choice.label, AppearanceMiniature::swatchHeight,
            [swatch](QPainter& painter, const QRectF& rect, const Palette&) {
                AppearanceMiniature::paintSwatch(painter, rect, swatch);
            },
            &Palette::accent);
        well->setObjectName(QStringLiteral("themeWell.") + ClipCoding::themeName(choice.value));
        layout->addWidget(well);
    }
    return themes;
}

QWidget* iconButtons(Store* store)
{
    QHBoxLayout* layout = nullptr;
    QWidget* buttons = strip(layout, 7, QMargins());
    // Object names carry the icon string so each button can be found by name.
    for (const QString& icon : AppearanceChoices::icons()) {
        auto* button = new MenuIconButton(store, icon);
        button->setObjectName(QStringLiteral("iconButton.") + icon);
        layout->addWidget(button);
    }
    return buttons;
}

QWidget* filledSwitch(Store* store)
{
    auto* toggle = new ToggleSwitch(QStringLiteral("Filled style"));
    toggle->setObjectName(QStringLiteral("filledStyle"));
    const auto show = [toggle, store] {
        toggle->setChecked(store->prefs().filled);
        // Re-evaluated on every preferences change, since filledStyleEnabled reads the whole
        // preferences and not only the filled flag.
        toggle->setEnabled(AppearanceChoices::filledStyleEnabled(store->prefs()));
    };
    QObject::connect(store, &Store::prefsChanged, toggle, show);
    // Only user toggles write, through the same setter as the wells.
    QObject::connect(toggle, &ToggleSwitch::toggledByUser, store,
                     [store](bool on) { writePreferences(store, [on](Preferences& p) { p.filled = on; }); });
    show();
    return toggle;
}

}  // namespace

SettingsAppearancePage::SettingsAppearancePage(Store* store, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* appearanceCard = new SettingsCard;
    // With top set, the title hangs from the top beside the taller wells; there is no description.
    appearanceCard->add(SettingsCard::row(QStringLiteral("Appearance"), true, {}, appearanceWells(store)));
    layout->addWidget(appearanceCard);

    layout->addWidget(SettingsCard::header(QStringLiteral("WINDOW THEME")));
    // The theme strip sits under its header with no card around it.
    layout->addWidget(themeStrip(store));

    layout->addWidget(SettingsCard::header(QStringLiteral("TRAY ICON")));
    auto* iconCard = new SettingsCard;
    // addRows puts one separator between the Symbol row and the Filled style row.
    iconCard->addRows({SettingsCard::row(QStringLiteral("Symbol"), false, {}, iconButtons(store)),
                       SettingsCard::row(QStringLiteral("Filled style"), false, {}, filledSwitch(store))});
    layout->addWidget(iconCard);
}

}  // namespace tz
