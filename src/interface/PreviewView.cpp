/*
 * Shows the store's focused clip in the preview shelf: a header with a close button, a scroll area
 * with one presentation per display payload, and a Copy again footer. refresh rebuilds only when
 * the focused clip differs from the copy held in m_shown. rebuild clears the old widgets, bumps
 * m_generation and queues the payloads, and buildSome adds them in time-limited batches, pausing
 * until the user scrolls near the end. presentationFor picks a file, rich, image, text or opaque
 * view, and a text view that finds no text is swapped in place for the opaque one.
 */
#include "PreviewView.h"

#include "FilePreview.h"
#include "InterfaceFont.h"
#include "OverlayScrollBar.h"
#include "PayloadImage.h"
#include "PreviewText.h"
#include "PrimaryButton.h"
#include "PropertyRow.h"
#include "RichPreview.h"
#include "Surface.h"
#include "SymbolButton.h"
#include "Symbols.h"
#include "ThemedLabel.h"
#include "WrappingLabel.h"
#include "core/Store.h"
#include "platform/ImageInfo.h"
#include "platform/ImageResolution.h"
#include "platform/TypeIdentifier.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace tz {
namespace {

// A batch stops after 8 ms or 12 presentations, whichever comes first; a batch cut short by time
// continues on the next event-loop turn, and a full one checks the scroll position after 50 ms.
constexpr int buildSliceMs = 8;
constexpr int buildBatch = 12;
constexpr int buildCheckMs = 50;

// The cube of a payload the shelf cannot show, 40 points, centred.
class CubeSymbol : public QWidget {
public:
    CubeSymbol()
    {
        setFixedHeight(48);
        // Clicks pass through to whatever is beneath the symbol.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Symbols::paint(painter, QStringLiteral("cube"), QRectF(rect()), Surface::paletteFor(this).primaryText(), 40);
    }
};

QVBoxLayout* column(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

PreviewView::PreviewView(Store* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    // The last argument is whether the shelf is on the left, which the prefsChanged handler below
    // keeps up to date; with no store it is false.
    m_surface = Surface::fill(this, store, true, store ? !store->prefs().previewRight : false);

    auto* body = new QWidget;
    auto* layout = column(body, 0);
    layout->addWidget(makeHeader());

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both bars are hidden, but the vertical bar still tracks the position, and the batched build
    // listens to it.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(16, 0, 16, 12);
    contentLayout->setSpacing(0);
    m_payloads = new QVBoxLayout;
    m_payloads->setSpacing(16);
    contentLayout->addLayout(m_payloads);
    // The stretch keeps presentations at the top when they are shorter than the view.
    contentLayout->addStretch(1);
    m_scroll->setWidget(m_content);
    // The scroll area makes its widget paint a background; the card shows through instead.
    m_content->setAutoFillBackground(false);
    new OverlayScrollBar(m_scroll->verticalScrollBar(), m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PreviewView::scrolled);
    // Range changes count too: when the built content is short, the end can come near without any
    // scrolling.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &PreviewView::scrolled);
    layout->addWidget(m_scroll, 1);

    m_footer = new QWidget;
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(14, 14, 14, 18);
    m_copy = new PrimaryButton(QStringLiteral("Copy again"));
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        // Does nothing when there is no store or no clip is shown.
        if (m_store && m_shown)
            m_store->recopy(*m_shown);
    });
    footer->addWidget(m_copy);
    layout->addWidget(m_footer);
    m_surface->setContent(body);
    connect(m_surface, &Surface::restyled, this, &PreviewView::restyleSecondary);

    if (store) {
        connect(store, &Store::focusChanged, this, &PreviewView::refresh);
        connect(store, &Store::clipsChanged, this, &PreviewView::refresh);
        connect(store, &Store::prefsChanged, this,
                [this] { m_surface->setShelfLeft(m_store && !m_store->prefs().previewRight); });
    }
    // Built once here so the view shows the focused clip, or hides the footer when none is
    // focused, before any store signal arrives.
    rebuild();
}

QWidget* PreviewView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 20, 14, 16);
    row->addWidget(new ThemedLabel(QStringLiteral("Preview"), InterfaceFont::font(16, QFont::Medium),
                                   &Palette::primaryText));
    row->addStretch();
    m_close = new SymbolButton(QStringLiteral("xmark"), 12, QSize(16, 16), &Palette::secondaryText);
    m_close->setAccessibleName(QStringLiteral("Close preview"));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (!m_store)
            return;
        m_store->setFocus(std::nullopt);
        emit shelvesUpdateRequested();
    });
    row->addWidget(m_close);
    return header;
}

PreviewView::Presentation PreviewView::presentationFor(const Payload& payload)
{
    // The order of checks sets precedence: a payload with a file URL shows as a file even if it
    // also has text, and rich text wins over an image.
    if (payload.fileURL())
        return Presentation::File;
    if (payload.data(Type::rtfd))
        return Presentation::Rich;
    if (payload.imageData())
        return Presentation::Image;
    // Reading the text itself can take long for a large clip; the text view reads
    // it off the GUI thread and gives way to the opaque presentation when there is none.
    for (const QString& type : {Type::string, Type::url, Type::fileURL, Type::rtf, Type::html})
        if (payload.data(type))
            return Presentation::Text;
    return Presentation::Opaque;
}

PreviewView::Rows PreviewView::imageProperties(const Payload& payload)
{
    const std::optional<QByteArray> bytes = payload.imageData();
    const std::optional<ImageInfo> info = bytes ? ImageInfo::read(*bytes) : std::nullopt;
    // Without image bytes or readable image info there are no rows at all, not even Format.
    if (!info)
        return {};
    Rows rows;
    const std::optional<QString> extension = TypeIdentifier::preferredExtension(info->typeIdentifier);
    // A type with no preferred extension shows as "Image".
    rows.append({QStringLiteral("Format"), extension ? extension->toUpper() : QStringLiteral("Image")});
    if (info->pixelSize.isValid())
        rows.append({QStringLiteral("Dimensions"), QStringLiteral("%1 × %2 px")
                                                       .arg(info->pixelSize.width())
                                                       .arg(info->pixelSize.height())});
    // A resolution without a whole-number form (not finite, or too large) is left out.
    if (const std::optional<double> dpi = ImageResolution::horizontalDpi(*bytes);
        dpi && std::isfinite(*dpi) && std::abs(*dpi) < double(std::numeric_limits<qint64>::max()))
        rows.append({QStringLiteral("Resolution"), QStringLiteral("%1 dpi").arg(qint64(std::trunc(*dpi)))});
    return rows;
}

QList<QWidget*> PreviewView::presentations() const
{
    QList<QWidget*> shown;
    for (int i = 0; i < m_payloads->count(); ++i)
        if (QWidget* widget = m_payloads->itemAt(i)->widget())
            shown.append(widget);
    return shown;
}

void PreviewView::refresh()
{
    const Clip* focused = m_store ? m_store->focused() : nullptr;
    // Same means both empty, or both present and equal, so a clipsChanged that leaves the focused
    // clip equal rebuilds nothing.
    const bool same = focused ? (m_shown && *m_shown == *focused) : !m_shown;
    if (!same)
        rebuild();
}

void PreviewView::rebuild()
{
    // Taking item 0 until none is left removes every presentation, and each widget is deleted with
    // its layout item.
    while (QLayoutItem* item = m_payloads->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old secondary labels went with their presentations; the guarded pointers are dropped
    // too.
    m_secondary.clear();
    const Clip* focused = m_store ? m_store->focused() : nullptr;
    // A copy of the clip is kept, so later store changes do not alter what is shown until refresh
    // sees a difference.
    m_shown = focused ? std::optional<Clip>(*focused) : std::nullopt;
    m_footer->setVisible(m_shown.has_value());
    m_scroll->verticalScrollBar()->setValue(0);
    // Bumping the generation makes any batch timer still queued for the old clip return without
    // building.
    ++m_generation;
    m_pending.clear();
    m_waitingForScroll = false;
    if (!m_shown)
        return;
    const std::vector<Payload> payloads = m_shown->displayPayloads();
    m_pending.assign(payloads.begin(), payloads.end());
    buildSome(m_generation);
    const QUuid id = m_shown->id;
    // The thumbnail request runs after this call returns and looks the clip up again by id, so it
    // is skipped if the clip is no longer in the store by then.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (!m_store)
                return;
            if (const Clip* clip = m_store->clip(id))
                m_store->requestThumbnail(*clip);
        },
        Qt::QueuedConnection);
}

void PreviewView::buildSome(int generation)
{
    // A call left over from an earlier clip, or one made after the view was emptied, builds
    // nothing.
    if (generation != m_generation || !m_shown)
        return;
    // A clip of many parts is shown a batch at a time: the next batch once the
    // end of what is shown scrolls into view, each batch within a slice of one
    // turn of the event loop, so the window keeps answering.
    QElapsedTimer slice;
    slice.start();
    int built = 0;
    // For example, 30 quick payloads: 12 are built now, 12 more after 50 ms if the end is near,
    // then the last 6.
    while (!m_pending.empty() && built < buildBatch && slice.elapsed() < buildSliceMs) {
        m_payloads->addWidget(presentation(*m_shown, m_pending.front()));
        m_pending.pop_front();
        ++built;
    }
    // The new presentations may hold secondary labels that need the current colour.
    restyleSecondary();
    if (!m_pending.empty())
        QTimer::singleShot(built < buildBatch ? 0 : buildCheckMs, this, [this, generation] {
            if (nearEnd())
                buildSome(generation);
            else if (generation == m_generation)
                m_waitingForScroll = true;
        });
}

bool PreviewView::nearEnd() const
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // Near means within two viewport heights of the bottom: with a 400-point viewport and a
    // maximum of 3000, any value from 2200 counts, and content shorter than the view has maximum 0
    // and is always near.
    return bar->value() >= bar->maximum() - 2 * m_scroll->viewport()->height();
}

void PreviewView::scrolled()
{
    if (m_waitingForScroll && nearEnd()) {
        m_waitingForScroll = false;
        buildSome(m_generation);
    }
}

bool PreviewView::isSeparatorPart(const Clip& clip, const Payload& payload)
{
    constexpr qsizetype longestSeparator = 64;
    const std::optional<QByteArray> bytes = payload.data(Type::string);
    const bool composed = std::any_of(clip.payloads.begin(), clip.payloads.end(),
                                      [](const Payload& item) { return item.isComposition(); });
    // A separator is a lone string representation of 64 bytes or fewer, all whitespace, in a clip
    // that has a composition payload; "\n\n" qualifies but "-" does not.
    return composed && payload.representations().size() == 1 && bytes
        && bytes->size() <= longestSeparator && QString::fromUtf8(*bytes).trimmed().isEmpty();
}

QWidget* PreviewView::presentation(const Clip& clip, const Payload& payload)
{
    switch (presentationFor(payload)) {
    case Presentation::File:
        return new FilePreview(*payload.fileURL());
    case Presentation::Rich:
        return new RichPreview(*payload.data(Type::rtfd));
    case Presentation::Image:
        return imagePresentation(clip, payload);
    case Presentation::Text: {
        auto* text = new PreviewText(payload);
        // The separator between a stack's parts ("\n\n", " "): kept in its place but not
        // drawn, so the parts stand one spacing apart rather than a blank block apart.
        if (isSeparatorPart(clip, payload))
            text->hide();
        // The lambda keeps copies of the clip and payload for building the opaque view later; a
        // text view no longer in the list is left alone.
        connect(text, &PreviewText::noText, this, [this, text, clip, payload] {
            const int index = m_payloads->indexOf(text);
            if (index < 0)
                return;
            // The replacement goes in at the same index before the text view leaves, so the parts
            // keep their order.
            m_payloads->insertWidget(index, opaquePresentation(clip, payload));
            // deleteLater because the text view is still emitting the signal that led here.
            text->deleteLater();
            m_payloads->removeWidget(text);
            restyleSecondary();
        });
        return text;
    }
    case Presentation::Opaque:
        break;
    }
    return opaquePresentation(clip, payload);
}

QWidget* PreviewView::imagePresentation(const Clip& clip, const Payload& payload)
{
    auto* box = new QWidget;
    auto* layout = column(box, 16);
    auto* image = new PayloadImage(*payload.imageData());
    connect(image, &QAbstractButton::clicked, this, [this, clip, payload] {
        emit quickLookRequested(clip, payload, true);
    });
    layout->addWidget(image);
    const Rows rows = imageProperties(payload);
    if (!rows.isEmpty()) {
        auto* properties = new QWidget;
        auto* list = column(properties, 8);
        for (const auto& [name, value] : rows)
            list->addWidget(new PropertyRow(name, value));
        layout->addWidget(properties);
    }
    return box;
}

QWidget* PreviewView::opaquePresentation(const Clip& clip, const Payload& payload)
{
    auto* box = new QWidget;
    auto* layout = column(box, 16);
    layout->addWidget(new CubeSymbol);
    // The title is in primary text, and the sorted representation types follow one per line in
    // secondary colour.
    layout->addWidget(selectable(clip.title(), InterfaceFont::font(13), false));
    QStringList types = payload.representations().keys();
    types.sort();
    layout->addWidget(selectable(types.join(QLatin1Char('\n')), InterfaceFont::font(11), true));
    return box;
}

QLabel* PreviewView::selectable(const QString& text, const QFont& font, bool secondary)
{
    auto* label = new WrappingLabel(text, font, true);
    // Only secondary labels are tracked, for restyleSecondary to recolour.
    if (secondary)
        m_secondary.append(label);
    return label;
}

void PreviewView::restyleSecondary()
{
    const QColor color = m_surface->themePalette().secondaryText();
    // A label deleted with its presentation reads as null through QPointer and is skipped.
    for (const QPointer<QLabel>& label : std::as_const(m_secondary)) {
        if (!label)
            continue;
        QPalette roles = label->palette();
        // Only WindowText is replaced; the label's other colour roles stay as they are.
        roles.setColor(QPalette::WindowText, color);
        label->setPalette(roles);
    }
}

}  // namespace tz
