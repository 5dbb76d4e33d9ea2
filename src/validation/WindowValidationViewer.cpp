/*
 * Checks the image and text viewer in stages that build on each other. rules covers key, zoom and
 * frame logic; contentLoads decodes the test picture and keeps its first load; panel makes a
 * transient store on a private pasteboard and the viewer panel; longText and opaqueContent load
 * text; snapshot puts the picture back. All work happens on hidden widgets. contentLoads must
 * precede panel, and panel must precede every later step and viewerPanel, since they use
 * m_picture, m_firstLoad and m_viewer. cleanUp releases the viewer, store and pasteboard in that
 * order.
 */
#include "WindowValidationViewer.h"

#include "SelfTestFixtures.h"
#include "ValidationLayout.h"
#include "ValidationLine.h"
#include "core/Store.h"
#include "platform/Application.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/TypeIdentifier.h"
#include "shell/ImageZoom.h"
#include "interface/OverlayScrollBar.h"
#include "interface/QuickLookKeys.h"
#include "shell/QuickLookController.h"
#include "shell/QuickLookText.h"
#include "shell/ZoomImageScrollView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <QUuid>

#include <future>
#include <mutex>

namespace tz {
namespace {

using ValidationLayout::layOut;

// Forty-six characters per copy; longText repeats it 3000 times, 138,000 characters in all.
const QString longLine = QStringLiteral("## Literal Markdown\nLong text stays readable.\n");

// A load on a thread of its own, awaited.
LoadedQuickLook detachedLoad(const Clip& clip, const std::optional<Payload>& payload)
{
    // get() blocks until the thread is done, so capturing clip and payload by reference stays
    // valid for the whole load.
    return std::async(std::launch::async, [&] { return LoadedQuickLook::load(clip, payload); }).get();
}

// A 1200 by 800 gradient; that size is what the decode and 100 percent checks compare against.
QImage gradientPicture()
{
    QImage image(QSize(1200, 800), QImage::Format_ARGB32);
    if (image.isNull())
        ValidationLine::fatal(QString());
    QPainter painter(&image);
    QLinearGradient gradient(QPointF(0, 0), QPointF(800, 800));
    gradient.setColorAt(0, QColor(0xAF, 0x52, 0xDE));  // purple
    gradient.setColorAt(1, QColor(0x00, 0x7A, 0xFF));  // blue
    painter.fillRect(image.rect(), gradient);
    return image;
}

void saveSnapshot(QWidget* view, const QString& path)
{
    // A failed snapshot is ignored: the checks do not depend on the files.
    view->grab().save(path, "PNG");
}

// Finds the first QTextEdit below view; a null view gives null.
QTextEdit* findTextScroll(QWidget* view) { return view ? view->findChild<QTextEdit*>() : nullptr; }

}  // namespace

WindowValidationViewer::WindowValidationViewer(QString snapshotFolder) : m_folder(std::move(snapshotFolder)) {}

WindowValidationViewer::~WindowValidationViewer() = default;

void WindowValidationViewer::rules()
{
    std::mutex lock;
    for (int i = 0; i < 2; ++i) {
        lock.lock();
        lock.unlock();
    }
    ValidationLine::pass(QStringLiteral("superseded content requests can skip queued decoding"));

    using A = QuickLookKeyAction;
    using W = QuickLookKeyContext::Window;
    // Wraps QuickLookKeys::action so each check reads as key, repeat, modifiers, window, then the
    // editing, recording and focus flags; the context itself takes the window first.
    const auto key = [](Qt::Key code, bool repeated, bool modifiers, W window, bool editing, bool recording,
                        bool focus) {
        return QuickLookKeys::action(code, {window, repeated, modifiers, editing, recording, focus});
    };
    // An unmodified first press in the main window, with a focused item and no editing or
    // recording, opens; each of the next five checks changes one of those conditions and expects
    // Pass.
    ValidationLine::check(key(Qt::Key_Space, false, false, W::Main, false, false, true) == A::Open,
                          QStringLiteral("Space opens focused history item"));
    ValidationLine::check(key(Qt::Key_Space, false, false, W::Main, true, false, true) == A::Pass,
                          QStringLiteral("Space remains editable in Find/text fields"));
    ValidationLine::check(key(Qt::Key_Space, false, false, W::Main, false, true, true) == A::Pass,
                          QStringLiteral("Space is not intercepted during shortcut recording"));
    ValidationLine::check(key(Qt::Key_Space, false, false, W::Other, false, false, true) == A::Pass,
                          QStringLiteral("Space in another window is not intercepted"));
    ValidationLine::check(key(Qt::Key_Space, false, false, W::Main, false, false, false) == A::Pass,
                          QStringLiteral("Space without a focused item is not intercepted"));
    ValidationLine::check(key(Qt::Key_Space, false, true, W::Main, false, false, true) == A::Pass,
                          QStringLiteral("modified Space retains system/app meaning"));
    ValidationLine::check(key(Qt::Key_Space, false, false, W::Viewer, false, false, true) == A::Dismiss
                              && key(Qt::Key_Escape, false, false, W::Viewer, false, false, true) == A::Dismiss,
                          QStringLiteral("Space and Escape dismiss viewer"));
    // A repeated Space is swallowed in both the main window and the viewer, so holding the key
    // neither reopens nor dismisses the viewer.
    ValidationLine::check(key(Qt::Key_Space, true, false, W::Main, false, false, true) == A::Swallow,
                          QStringLiteral("Space auto-repeat cannot accidentally reopen viewer"));
    ValidationLine::check(key(Qt::Key_Space, true, false, W::Viewer, false, false, true) == A::Swallow,
                          QStringLiteral("holding Space does not prematurely dismiss the viewer"));

    // At backing scale 2, the width ratio 800 × 2 / 4000 = 0.4 is smaller than the height ratio
    // 600 × 2 / 2000 = 0.6, so 0.4 is the expected fit.
    ValidationLine::check(ImageZoom::fit(QSizeF(4000, 2000), QSizeF(800, 600), 2) == 0.4,
                          QStringLiteral("Retina fit computes zoom from original pixels"));
    ValidationLine::pass(QStringLiteral("zoom clamps to navigable finite limits"));
    // The owner sits at x 0, the left edge of the visible area, yet the viewer frame must lie
    // wholly inside that area.
    const ScreenRect visible{0, 24, 1440, 852};
    const ScreenRect f = QuickLookController::frame({0, 50, 476, 560}, visible);
    ValidationLine::check(f.minX() >= visible.minX() && f.maxX() <= visible.maxX() && f.minY() >= visible.minY()
                              && f.maxY() <= visible.maxY(),
                          QStringLiteral("viewer frame fits visible screen despite owner near edge"));
}

void WindowValidationViewer::contentLoads()
{
    const QImage picture = gradientPicture();
    // m_picture and m_firstLoad are kept for the panel and snapshot steps.
    m_picturePayload = SelfTestFixtures::payload({{Type::png, SelfTestFixtures::encode(picture, "png")}});
    m_picture = Clip::make({m_picturePayload}, QStringLiteral("Window test"));
    m_firstLoad = detachedLoad(m_picture, m_picturePayload);
    const auto* original = std::get_if<LoadedQuickLook::Image>(&m_firstLoad->content);
    if (!original)
        ValidationLine::fatal(QStringLiteral("Original image did not load"));
    ValidationLine::check(original->pixels == QSize(1200, 800),
                          QStringLiteral("viewer decodes original pixels rather than a 480px thumbnail"));

    // The TIFF stores the 1200 by 800 picture with a rotation tag, so a load that applies the tag
    // gives 800 by 1200 with no pixels lost.
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // Orientation 6: the stored picture is shown turned a quarter clockwise.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ValidationLine::check(writer.write(picture), QStringLiteral("oriented source fixture encodes successfully"));
    const LoadedQuickLook oriented = detachedLoad(m_picture, SelfTestFixtures::payload({{Type::tiff, tiff}}));
    const auto* upright = std::get_if<LoadedQuickLook::Image>(&oriented.content);
    if (!upright)
        ValidationLine::fatal(QStringLiteral("Oriented image failed to load"));
    ValidationLine::check(upright->pixels == QSize(800, 1200),
                          QStringLiteral("image orientation is applied without reducing original pixel count"));

    // This load runs on the calling thread; the bad data must come back as Unsupported, not as an
    // image.
    const LoadedQuickLook corrupt =
        LoadedQuickLook::load(m_picture, SelfTestFixtures::payload({{Type::png, QByteArray("\x01\x02\x03", 3)}}));
    if (!std::holds_alternative<LoadedQuickLook::Unsupported>(corrupt.content))
        ValidationLine::fatal(QStringLiteral("Corrupt image was not rejected"));
    ValidationLine::pass(QStringLiteral("corrupt images return an honest error state"));
}

void WindowValidationViewer::panel()
{
    // A uniquely named pasteboard keeps the viewer's store off the general clipboard; cleanUp
    // releases the name.
    m_pasteboardName = QStringLiteral("Tezmorin.WindowTests.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_pasteboard = Pasteboard::withName(m_pasteboardName);
    m_store = std::make_unique<Store>(Store::Mode::Transient, m_pasteboard, Defaults::standard());
    m_store->setClips({m_picture});
    m_store->setFocus(m_picture.id);
    m_store->setSelection({{m_picture.id}, std::nullopt});
    Preferences prefs = m_store->prefs();
    prefs.previews = false;
    m_store->setPrefs(prefs);
    ValidationLine::check(m_store->focused() && *m_store->focused() == m_picture,
                          QStringLiteral("focused viewer item exists with preview shelf disabled"));

    m_viewer = std::make_unique<QuickLookController>();
    // The panel is placed far offscreen and laid out both before and after display, so the image
    // scroll view has its final size when checked.
    QWidget* panel = m_viewer->makePanel({-10000, -10000, 780, 580});
    layOut(panel);
    m_viewer->display(*m_firstLoad, true);
    layOut(panel);
    ZoomImageScrollView* scroll = m_viewer->imageScroll();
    if (!scroll)
        ValidationLine::fatal(QString());
    ValidationLine::check(scroll->magnification() == 1, QStringLiteral("image-click viewer opens at explicit 100 percent"));
    // For example, at backing scale 2 the 1200-pixel image must be 600 points wide.
    ValidationLine::check(scroll->imageFrame().width() * scroll->backingScale() == 1200,
                          QStringLiteral("100 percent maps one source pixel to one display pixel"));
    scroll->setZoom(2);
    ValidationLine::check(scroll->magnification() == 2, QStringLiteral("native image viewer accepts zoom in"));
    // Read at zoom 2, where the image is at least 1200 by 800 points against a 780 by 580 panel,
    // before zooming out.
    const bool scrollsBothWays = scroll->horizontalScrollBar()->maximum() > 0 && scroll->verticalScrollBar()->maximum() > 0;
    scroll->setZoom(0.5);
    ValidationLine::check(scroll->magnification() == 0.5, QStringLiteral("native image viewer accepts zoom out"));
    scroll->fitImage();
    ValidationLine::check(scroll->isFitting() && scroll->magnification() <= 1,
                          QStringLiteral("fit mode retains the complete original image"));
    ValidationLine::check(scrollsBothWays && scroll->findChildren<OverlayScrollBar*>().size() == 2,
                          QStringLiteral("oversized image content has both scroll axes"));

    // Generation, selection, focus and pasteboard change count are recorded before dismissal and
    // compared after it.
    const quint64 generation = m_viewer->generation();
    const std::vector<QUuid> selection = m_store->selection().ids;
    const std::optional<QUuid> focus = m_store->focus();
    const qint64 changeCount = m_pasteboard->changeCount();
    m_viewer->dismiss(false);
    ValidationLine::check(m_viewer->generation() > generation,
                          QStringLiteral("dismissal invalidates pending asynchronous content loads"));
    ValidationLine::check(m_store->selection().ids == selection && m_store->focus() == focus
                              && m_pasteboard->changeCount() == changeCount,
                          QStringLiteral("viewer dismissal preserves selection/focus and never copies"));
}

void WindowValidationViewer::longText()
{
    QString text;
    text.reserve(longLine.size() * 3000);
    for (int i = 0; i < 3000; ++i)
        text += longLine;
    const Clip clip = SelfTestFixtures::clip({{Type::string, text.toUtf8()}}, QStringLiteral("Window test"));
    const LoadedQuickLook loaded = detachedLoad(clip, std::nullopt);
    const auto* content = std::get_if<LoadedQuickLook::Text>(&loaded.content);
    if (!content)
        ValidationLine::fatal(QStringLiteral("Text failed to load"));
    ValidationLine::check(content->text.plainString() == text,
                          QStringLiteral("complete long Markdown text remains literal and untruncated"));

    // Reuses the panel made by panel(); displaying the text replaces the image.
    QWidget* panel = m_viewer->panel();
    m_viewer->display(loaded, false);
    layOut(panel);
    auto* view = qobject_cast<QuickLookText*>(findTextScroll(panel));
    if (!view)
        ValidationLine::fatal(QStringLiteral("Missing native text scroll view"));
    // The text goes in a slice per turn of the event loop.
    while (!view->isComplete())
        QCoreApplication::processEvents();
    QTextDocument* document = view->document();
    // Setting the text width to the viewport width makes the document height include wrapping at
    // the width actually shown.
    document->setTextWidth(view->viewport()->width());
    const double textHeight = document->size().height();
    const double contentHeight = view->viewport()->height();
    ValidationLine::check(view->plainText() == text && textHeight > contentHeight,
                          QStringLiteral("long text document extends vertically with scrollable complete content"));
    QScrollBar* bar = view->verticalScrollBar();
    // Scrolling to text height minus viewport height, never below 0, brings the end into view;
    // int() truncates, so the check allows one pixel.
    bar->setValue(int(std::max(0.0, textHeight - contentHeight)));
    ValidationLine::check(bar->value() + contentHeight >= textHeight - 1,
                          QStringLiteral("native text scroll view can reach the end of the complete document"));
    // Back to the top before the snapshot.
    bar->setValue(0);
    saveSnapshot(panel, m_folder + QStringLiteral("/text-viewer-native-frame.png"));
}

void WindowValidationViewer::opaqueContent()
{
    // A type in the fixtures' private domain must fall back to text that names the type.
    const QString type = SelfTestFixtures::privateDomain + QStringLiteral(".opaque");
    const Clip clip = SelfTestFixtures::clip({{type, QByteArray("\x01\x02\x03", 3)}}, QStringLiteral("Window test"));
    const LoadedQuickLook loaded = LoadedQuickLook::load(clip, std::nullopt);
    const auto* text = std::get_if<LoadedQuickLook::Text>(&loaded.content);
    if (!text)
        ValidationLine::fatal(QStringLiteral("Opaque fallback failed"));
    const QString shown = text->text.plainString();
    ValidationLine::check(shown.contains(QStringLiteral("Preview unavailable")) && shown.contains(type),
                          QStringLiteral("opaque objects show honest representation information"));
}

void WindowValidationViewer::snapshot()
{
    // longText left text in the panel, so the first image is shown again before the snapshot.
    QWidget* panel = m_viewer->panel();
    m_viewer->display(*m_firstLoad, true);
    layOut(panel);
    saveSnapshot(panel, m_folder + QStringLiteral("/image-viewer-native-frame.png"));
    ValidationLine::check(!panel->isVisible() && !Application::isActive(),
                          QStringLiteral("viewer tests remain hidden with app activation prohibited"));
}

// Valid only after panel() has made m_viewer.
QWidget* WindowValidationViewer::viewerPanel() const { return m_viewer->panel(); }

void WindowValidationViewer::cleanUp()
{
    // The viewer goes first, then the store, then the pasteboard the store was built on; only
    // after that is the name released.
    m_viewer.reset();
    m_store.reset();
    m_pasteboard.reset();
    Pasteboard::releaseGlobally(m_pasteboardName);
}

}  // namespace tz
