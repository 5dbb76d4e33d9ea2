/*
 * Builds the About page as one column with no margins or spacing: the mark widget, the name, the
 * version line and the description. There are fixed gaps of 9 and 19 between the texts, and a
 * closing stretch keeps everything at the top. Both helper widgets let mouse events pass through
 * and paint themselves. The text colour is read from the palette at each paint, so a change of
 * appearance shows on the next repaint.
 */
#include "SettingsAboutPage.h"

#include "AboutText.h"
#include "interface/BrandMark.h"
#include "interface/InterfaceFont.h"
#include "interface/Palette.h"
#include "interface/Surface.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tz {
namespace {

constexpr qreal markSize = 88;
constexpr int topPadding = 35;
constexpr int belowMark = 23;

// The 88-point mark with the page's top padding above it and the gap below;
// its shadow spreads into both instead of being cut at the tile's edge.
class AboutMark : public QWidget {
public:
    AboutMark()
    {
        // The width leaves the shadow margin on both sides of the mark. The height is 35 + 88 + 23
        // = 146, because the padding and the gap hold the shadow vertically.
        const int side = int(markSize) + 2 * BrandMark::shadowMargin(markSize);
        setFixedSize(side, topPadding + int(markSize) + belowMark);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Offsetting by the shadow margin centres the mark in the widget's width.
        BrandMark::paint(painter, QPointF(BrandMark::shadowMargin(markSize), topPadding), markSize);
    }
};

// Centred lines of text in the page's secondary colour, read when painted.
class CentredText : public QWidget {
public:
    CentredText(const QString& text, const QFont& font)
        : m_text(text)
    {
        setFont(font);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(text);
        // With a fixed vertical policy the height is exactly sizeHint's.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QString text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // No wrap flag is passed, so lines break only at the text's own line breaks; the large box
        // only gives them room. Rounding up keeps the last pixel of a glyph from being cut.
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignHCenter, m_text);
        return QSize(int(std::ceil(bounds.width())), int(std::ceil(bounds.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Surface::paletteFor(this).secondaryText());
        painter.setFont(font());
        // Drawn from the top with the same horizontal centring that sizeHint measured.
        painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, m_text);
    }

private:
    QString m_text;
};

}  // namespace

SettingsAboutPage::SettingsAboutPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AboutMark, 0, Qt::AlignHCenter);

    auto* name = new CentredText(QStringLiteral("Tezmorin"), InterfaceFont::font(21, QFont::Medium));
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addSpacing(9);

    auto* version = new CentredText(AboutText::versionLine(QCoreApplication::applicationVersion()), InterfaceFont::font(12));
    version->setObjectName(QStringLiteral("aboutVersion"));
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addSpacing(19);

    layout->addWidget(new CentredText(AboutText::description(), InterfaceFont::font(12)), 0, Qt::AlignHCenter);
    // The stretch takes the leftover height, so the content stays at the top of a taller page.
    layout->addStretch(1);
}

}  // namespace tz
