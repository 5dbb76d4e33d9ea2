/*
 * Checks the interface's visual rules: hex colour parsing, the theme palettes, the corners,
 * opacity and border of surfaces, the drawn brand mark and app icon, the primary button, and the
 * named symbol set. File-level helpers turn palettes and images into values the tests can compare.
 * The fixed colour order of colorsOf is what lets the Glass test drop the panel by index. Only
 * SurfaceRenderTest uses the fixture, changing its store's preferences with setPrefs before each
 * render. Theme names go through ClipCoding::themeNamed, so these tests also pin its
 * case-sensitive fallback to Orchid.
 */
#include "InterfaceFixture.h"
#include "QtPrinters.h"
#include "core/ClipCoding.h"
#include "interface/BrandMark.h"
#include "interface/ColorHex.h"
#include "interface/Palette.h"
#include "interface/PrimaryButton.h"
#include "interface/Surface.h"
#include "interface/Symbols.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace tz {
namespace {

// One parsing case: the input text and the opaque colour it must give, with the name shown when a
// check fails.
struct HexCase {
    const char* name;
    QString text;
    int red, green, blue;
};

TEST(ColorHexTest, ReadsTheWholeTextAsOneHexNumber)
{
    // The expected channels are the low 24 bits of the text read as one hex number. For example
    // "fff" is 0xfff, giving red 0, green 0x0f = 15 and blue 0xff = 255. "1ff6058" keeps only
    // 0xff6058. Any text that does not parse gives black, and that includes seventeen digits,
    // which overflow 64 bits.
    const HexCase cases[] = {
        {"six digits", QStringLiteral("ff6058"), 255, 96, 88},
        {"upper case", QStringLiteral("FF6058"), 255, 96, 88},
        {"leading plus", QStringLiteral("+ff6058"), 255, 96, 88},
        {"seventh digit ignored", QStringLiteral("1ff6058"), 255, 96, 88},
        {"three digits", QStringLiteral("fff"), 0, 15, 255},
        {"sixteen digits fit", QStringLiteral("ffffffffffffffff"), 255, 255, 255},
        {"number sign", QStringLiteral("#ff6058"), 0, 0, 0},
        {"0x prefix", QStringLiteral("0xff6058"), 0, 0, 0},
        {"leading space", QStringLiteral(" ff6058"), 0, 0, 0},
        {"empty", QString(), 0, 0, 0},
        {"minus", QStringLiteral("-1"), 0, 0, 0},
        {"plus alone", QStringLiteral("+"), 0, 0, 0},
        {"beyond 64 bits", QStringLiteral("fffffffffffffffff"), 0, 0, 0},
    };
    // Every result must also be fully opaque, black from a failed parse included.
    for (const HexCase& c : cases) {
        const QColor color = colorFromHex(c.text);
        EXPECT_EQ(color, QColor(c.red, c.green, c.blue)) << c.name;
        EXPECT_EQ(color.alpha(), 255) << c.name;
    }
}

// The order is fixed, with the panel at index 1, which the Glass test relies on when it erases
// that element.
std::vector<QColor> colorsOf(const Palette& p)
{
    return {p.shelf(), p.panel(), p.line(), p.soft(), p.selected(), p.accent(), p.primaryText(), p.secondaryText()};
}

// WCAG's contrast ratio of two colours: 1 for equal ones, 21 for black on white.
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: each sRGB channel is linearised, with a straight division below 0.03928
    // and a 2.4 power curve above it, then weighted toward green.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Adding 0.05 to both sides keeps the ratio finite for black, where the luminance is 0. The
    // brighter colour always goes on top, so argument order does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// themeNamed matches lower-case names only. An empty name and capitalised spellings such as
// "Orchid", "INK" and "Native" all fall back to the Orchid palette, in both light and dark.
TEST(PaletteTest, UnknownAndMiscasedThemesUseOrchid)
{
    for (const bool dark : {false, true}) {
        const Palette orchid{Theme::Orchid, dark};
        for (const QString& other : {QString(), QStringLiteral("Orchid"), QStringLiteral("sepia"), QStringLiteral("Glass"),
                                     QStringLiteral("INK"), QStringLiteral("Native")})
            EXPECT_EQ(colorsOf(Palette{ClipCoding::themeNamed(other), dark}), colorsOf(orchid)) << other.toStdString() << " dark " << dark;
    }
}

// Glass is Orchid with another panel colour, so every other colour must match exactly.
TEST(PaletteTest, GlassDiffersFromOrchidOnlyInThePanel)
{
    for (const bool dark : {false, true}) {
        const Palette orchid{Theme::Orchid, dark};
        const Palette glass{Theme::Glass, dark};
        EXPECT_NE(glass.panel(), orchid.panel()) << "dark " << dark;
        std::vector<QColor> rest = colorsOf(glass), orchidRest = colorsOf(orchid);
        // Index 1 is the panel in colorsOf's order, so this removes the one colour allowed to
        // differ.
        rest.erase(rest.begin() + 1);
        orchidRest.erase(orchidRest.begin() + 1);
        EXPECT_EQ(rest, orchidRest) << "dark " << dark;
    }
}

// For each theme, the dark variant must be darker in panel and shelf, and in both variants the
// text must stay readable against panel and selection.
TEST(PaletteTest, ThemesAreDistinctAndTheirTextReadable)
{
    const QString themes[] = {QStringLiteral("native"), QStringLiteral("ink"), QStringLiteral("orchid"),
                              QStringLiteral("glass")};
    for (const QString& theme : themes) {
        const Palette light{ClipCoding::themeNamed(theme), false}, dark{ClipCoding::themeNamed(theme), true};
        const std::string name = theme.toStdString();
        // QColor::lightness compares HSL lightness, not the luminance used by contrast.
        EXPECT_LT(dark.panel().lightness(), light.panel().lightness()) << name;
        EXPECT_LT(dark.shelf().lightness(), light.shelf().lightness()) << name;
        for (const Palette& p : {light, dark}) {
            const std::string which = name + (p.dark ? " dark" : " light");
            // Primary text must stand out more than secondary text, and secondary text needs a
            // ratio of at least 3 against both panel and selection.
            EXPECT_GT(contrast(p.primaryText(), p.panel()), contrast(p.secondaryText(), p.panel())) << which;
            EXPECT_GE(contrast(p.secondaryText(), p.panel()), 3.0) << which;
            EXPECT_GE(contrast(p.secondaryText(), p.selected()), 3.0) << which;
            EXPECT_NE(p.selected(), p.panel()) << which;
            EXPECT_NE(p.line(), p.panel()) << which;
        }
    }
    // Each of the three families has its own accent and selection.
    for (const bool dark : {false, true})
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b) {
                // Only the first three names are paired (native, ink, orchid). Glass is left out
                // because it shares Orchid's accent and selection by design of the test above.
                const Palette first{ClipCoding::themeNamed(themes[a]), dark}, second{ClipCoding::themeNamed(themes[b]), dark};
                EXPECT_NE(first.accent(), second.accent()) << themes[a].toStdString() << " " << themes[b].toStdString();
                EXPECT_NE(first.selected(), second.selected()) << themes[a].toStdString() << " " << themes[b].toStdString();
            }
}

TEST(SurfaceTest, CardRulesFollowTheThemeAndShelfSide)
{
    // Expected corner radius, backing opacity and border width of a card for each theme name.
    // "Glass" is capitalised, so it falls back to Orchid's values.
    const struct {
        const char* theme;
        qreal radius, opacity, border;
    } cases[] = {{"native", 13, 0.97, 1},
                 {"glass", 30, 0.82, 2},
                 {"ink", 8, 0.97, 1},
                 {"orchid", 22, 0.97, 1},
                 {"Glass", 22, 0.97, 1}};
    for (const auto& c : cases) {
        const Theme theme = ClipCoding::themeNamed(QLatin1String(c.theme));
        // The flags false, true ask for a card rather than a shelf. A card's four corners share
        // one radius.
        EXPECT_EQ(Surface::radiiFor(theme, false, true), CornerRadii::all(c.radius)) << c.theme;
        EXPECT_DOUBLE_EQ(Surface::backingOpacity(theme), c.opacity) << c.theme;
        EXPECT_DOUBLE_EQ(Surface::borderWidth(theme), c.border) << c.theme;
        // A shelf's corners ignore the theme: rounded on the outer side only.
        EXPECT_EQ(Surface::radiiFor(theme, true, true), (CornerRadii{17, 0, 0, 17})) << c.theme;
        // Flipping the second flag moves the rounding to the opposite pair of corners.
        EXPECT_EQ(Surface::radiiFor(theme, true, false), (CornerRadii{0, 17, 17, 0})) << c.theme;
    }
    // requestedDark gives no value for "system" and a definite answer otherwise. Miscased "Dark"
    // is expected to read as light, not as system or dark.
    const struct {
        const char* appearance;
        std::optional<bool> dark;
    } requests[] = {{"system", std::nullopt}, {"dark", true}, {"light", false}, {"Dark", false}};
    for (const auto& r : requests)
        EXPECT_EQ(Surface::requestedDark(ClipCoding::appearanceNamed(QLatin1String(r.appearance))), r.dark) << r.appearance;
}

// Uses the fixture's store (m_store), whose preferences drive the surface's appearance.
class SurfaceRenderTest : public InterfaceFixture { };

TEST_F(SurfaceRenderTest, CardIsTransparentOutsideItsCornersAndFollowsPreferences)
{
    // A card surface, with the same flags as the card case in the test above.
    Surface surface(m_store.get(), false, true);
    surface.resize(200, 100);
    // Renders the widget and its children into a fresh transparent image, so any pixel the surface
    // leaves unpainted keeps alpha 0.
    const auto render = [&] {
        QImage image(surface.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        surface.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // Changing appearance through setPrefs must restyle the surface. The render that follows each
    // change sees the new palette.
    Preferences prefs = m_store->prefs();
    prefs.appearance = Appearance::Dark;
    m_store->setPrefs(prefs);
    QImage image = render();
    // The top-left pixel lies outside the rounded corner, so it must stay fully transparent.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const QColor darkMiddle = image.pixelColor(100, 50);
    EXPECT_LT(darkMiddle.lightness(), 60);

    prefs.appearance = Appearance::Light;
    m_store->setPrefs(prefs);
    image = render();
    // The light render is compared with Orchid's light panel, which is the theme the fixture's
    // preferences are expected to hold. Each channel may differ by up to 4.
    const QColor panel = Palette{Theme::Orchid, false}.panel();
    const QColor middle = image.pixelColor(100, 50);
    EXPECT_NEAR(middle.red(), panel.red(), 4);
    EXPECT_NEAR(middle.green(), panel.green(), 4);
    EXPECT_NEAR(middle.blue(), panel.blue(), 4);
}

// The mark drawn alone at size s, on transparency.
QImage brandMark(qreal s)
{
    // The image is padded by the shadow margin on every side, so the tile's top-left corner sits
    // at (margin, margin).
    const int margin = BrandMark::shadowMargin(s);
    QImage image(QSize(int(s) + 2 * margin, int(s) + 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BrandMark::paint(painter, QPointF(margin, margin), s);
    return image;
}

// Counts pixels whose channels and alpha all exceed 235, that is, nearly opaque white.
int whitePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 235 && c.green() > 235 && c.blue() > 235 && c.alpha() > 235;
        }
    return count;
}

TEST(BrandMarkTest, RoundedTileAndFeatherScaleWithTheSize)
{
    // For each size, checks that the tile's corner is cut round, that its edges are opaque in the
    // middle, and that just below the tile there is only shadow.
    for (const qreal s : {28.0, 56.0}) {
        SCOPED_TRACE(s);
        const QImage image = brandMark(s);
        const int m = BrandMark::shadowMargin(s);
        // The corner is cut round: only shadow there, while the edge's middle is tile.
        EXPECT_LT(qAlpha(image.pixel(m, m)), 128);
        // One pixel in from the top and left edges, at their midpoints, must already be solid
        // tile.
        EXPECT_EQ(qAlpha(image.pixel(m + int(s / 2), m + 1)), 255);
        EXPECT_EQ(qAlpha(image.pixel(m + 1, m + int(s / 2))), 255);
        // Outside the tile, at most shadow.
        EXPECT_LT(qAlpha(image.pixel(m + int(s / 2), m + int(s) + 1)), 128);
    }
    // The white feather grows with the area: about four times the pixels at twice
    // the size (more, as a thin line at the small size is mostly antialiased edge).
    const double ratio = double(whitePixels(brandMark(56))) / whitePixels(brandMark(28));
    // Doubling the size quadruples the area, and the bounds leave room for antialiasing at 28.
    EXPECT_GT(ratio, 3.0);
    EXPECT_LT(ratio, 8.0);
}

// The application's icon is drawn for each size it is installed at: the tile's
// edges lie on the pixel grid (an opaque pixel inside, a clear one outside, at
// the middle of each side), and the feather's one-pixel line covers whole
// pixels, at least as many pure white ones as the icon is wide, instead of
// smearing into a blur at the small sizes.
TEST(BrandMarkTest, TheAppIconIsCrispAtEverySize)
{
    // Each size is drawn natively, not scaled.
    for (const int pixels : {16, 24, 32, 48}) {
        SCOPED_TRACE(pixels);
        const QImage icon = BrandMark::appIcon(pixels);
        ASSERT_EQ(icon.size(), QSize(pixels, pixels));
        const int middle = pixels / 2;
        // Walks down the middle column to the first pixel that is not fully clear. That row is the
        // tile's top edge, and the same inset is then assumed on the other three sides. At 16
        // pixels with an inset of 2, for example, (8,2) must be opaque and (8,1) clear, and (8,13)
        // must be opaque and (8,14) clear.
        int inset = 0;
        while (inset < middle && qAlpha(icon.pixel(middle, inset)) == 0)
            ++inset;
        // Without a clear margin, inset - 1 would index outside the image.
        ASSERT_GT(inset, 0) << "a clear margin around the tile";
        const struct {
            QPoint inside, outside;
        } edges[] = {
            {{middle, inset}, {middle, inset - 1}},
            {{middle, pixels - 1 - inset}, {middle, pixels - inset}},
            {{inset, middle}, {inset - 1, middle}},
            {{pixels - 1 - inset, middle}, {pixels - inset, middle}},
        };
        for (const auto& edge : edges) {
            EXPECT_EQ(qAlpha(icon.pixel(edge.inside)), 255) << edge.inside.x() << "," << edge.inside.y();
            EXPECT_EQ(qAlpha(icon.pixel(edge.outside)), 0) << edge.outside.x() << "," << edge.outside.y();
        }
        // The feather must give at least one pure white pixel per pixel of width, for example 16
        // at 16.
        EXPECT_GE(whitePixels(icon), pixels);
    }
}

// A disabled button must ignore click() and emit nothing. Its height must stay
// PrimaryButton::fixedHeight even with a label long enough to wrap.
TEST(PrimaryButtonTest, DisabledButtonKeepsItsHeightAndDoesNotAct)
{
    PrimaryButton button(QStringLiteral("A label long enough to wrap if anything wrapped it, and then some more"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.setEnabled(false);
    // QAbstractButton::click does nothing while the button is disabled, so the spy must stay at 0.
    button.click();
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(button.height(), PrimaryButton::fixedHeight);
    button.setEnabled(true);
    button.click();
    // Once re-enabled, one click gives exactly one clicked signal.
    EXPECT_EQ(clicked.count(), 1);
}

// Each listed name must be known and draw more than 12 clearly inked pixels at 20 pixels. Unknown
// names must draw nothing and give no pixmap.
TEST(SymbolsTest, EveryNamedSymbolDrawsAndUnknownNamesDrawNothing)
{
    const QStringList needed = {"arrow.up.right",
                                "arrow.down",
                                "arrow.up",
                                "magnifyingglass",
                                "plus.magnifyingglass",
                                "minus.magnifyingglass",
                                "slider.horizontal.3",
                                "rectangle.righthalf.inset.filled",
                                "checkmark.square.fill",
                                "square",
                                "doc",
                                "photo",
                                "cube",
                                "xmark",
                                "paintpalette",
                                "clock.arrow.circlepath",
                                "info.circle",
                                "square.3.layers.3d",
                                "doc.on.doc",
                                "doc.on.doc.fill",
                                "clipboard",
                                "clipboard.fill"};
    for (const QString& name : needed) {
        ASSERT_TRUE(Symbols::contains(name)) << name.toStdString();
        const QImage image = Symbols::pixmap(name, 20, Qt::black).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        // Counts pixels above half alpha, so faint antialiasing alone cannot pass.
        EXPECT_GT(inked, 12) << name.toStdString();
    }
    QImage blank(20, 20, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QPainter painter(&blank);
    // The name is a known name with an extra suffix, so the check proves that names must match
    // exactly, not by prefix. paint reports false for it.
    EXPECT_FALSE(Symbols::paint(painter, QStringLiteral("doc.on.doc.fill.fill"), QRectF(0, 0, 20, 20), Qt::black, 20));
    painter.end();
    // 0 in a premultiplied image is fully transparent, so nothing was painted.
    EXPECT_EQ(blank.pixel(10, 10), 0u);
    // pixmap gives a null pixmap for an unknown name rather than an empty image.
    EXPECT_TRUE(Symbols::pixmap(QStringLiteral("nothing"), 20, Qt::black).isNull());
}

}  // namespace
}  // namespace tz
