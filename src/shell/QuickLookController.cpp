/*
 * Runs the viewer panel for a clip. show() builds the panel once, frames it around the owner
 * window on the owner's screen, puts up a "Loading…" message and queues the load on a serial queue
 * through a cancellable request. The result reaches display() only while the panel is still shown.
 * display() swaps one content widget into the container under the zoom tools row, and that row is
 * shown only for images. Each show installs the dismissal monitors (an application event filter, a
 * desktop mouse monitor and an application-state connection); dismiss() removes them, hides the
 * panel, clears its content and may give the focus back.
 */
#include "QuickLookController.h"

#include "ImageZoom.h"
#include "QuickLookFilePreview.h"
#include "QuickLookText.h"
#include "WindowPlacement.h"
#include "ZoomImageScrollView.h"
#include "interface/CardButton.h"
#include "interface/FilePreview.h"
#include "interface/InterfaceFont.h"
#include "interface/QuickLookKeys.h"
#include "interface/Surface.h"
#include "interface/SymbolButton.h"
#include "platform/GlobalMouseMonitor.h"
#include "platform/SerialQueue.h"
#include "platform/WindowSystem.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QWindow>

#include <cmath>
#include <utility>

namespace tz {
namespace {

// Each zoom in multiplies the magnification by this and each zoom out divides by it, so from 100%
// one step in gives 125% and one step out gives 80%.
constexpr double zoomStep = 1.25;
// The titled buttons get this height less both insets: 40 − 2×7 = 26 pixels.
constexpr int toolsHeight = 40;
constexpr int toolsInset = 7;

// The decorated panel; its keys, close box and display changes go to the controller.
// Its frame is the whole window with the title bar and border that the window
// manager adds: the content gets the rest. That decoration is known only once
// the window manager has framed the panel, so the frame is set again when it
// becomes known or changes.
class QuickLookPanel : public QWidget {
public:
    // A top-level window with only a title bar and a close box. m_controller is a QPointer, so
    // once the controller is destroyed the handlers below no longer reach it.
    explicit QuickLookPanel(QuickLookController* controller)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          m_controller(controller)
    {
    }

    // Space and Escape are read at the window, before the control that has the
    // keyboard (a zoom button would take Space as a click). Once it is made.
    void readKeys()
    {
        // The native window exists only after winId() or show(). show() calls winId() before this
        // so there is a handle to filter.
        if (windowHandle())
            windowHandle()->installEventFilter(this);
    }

    // The outer frame and its limits, in Qt's coordinates.
    void setFrame(const QRect& frame, const QSize& minimum, const QSize& maximum)
    {
        // Kept so the frame can be applied again once the window manager's decoration is known or
        // changes.
        m_frame = frame;
        m_minimum = minimum;
        m_maximum = maximum;
        applyFrame();
    }

protected:
    bool event(QEvent* event) override
    {
        // Base handling runs first, so decoration() reads geometry that already includes this
        // move, resize or show.
        const bool result = QWidget::event(event);
        const QEvent::Type type = event->type();
        // The frame is applied again only when the decoration differs from the one last used.
        // While it stays the same, the user's own moves and resizes are left alone.
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && m_frame.isValid()
            && decoration() != m_appliedDecoration)
            applyFrame();
        return result;
    }
    void hideEvent(QHideEvent* event) override
    {
        // A frame the user changed meanwhile is not put back on a later decoration change.
        m_frame = QRect();
        QWidget::hideEvent(event);
    }
    // Only key presses on the panel's own QWindow go to the controller, whose return value decides
    // whether the press is consumed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched == windowHandle() && m_controller)
            return m_controller->handleQuickLookKey(*static_cast<QKeyEvent*>(event));
        return QWidget::eventFilter(watched, event);
    }
    // The close is always refused: the panel is only hidden, through dismiss(), and is reused by
    // the next show.
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (m_controller)
            m_controller->windowShouldClose();
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // A move to another screen can change the device pixel ratio the image view draws at.
        if (event->type() == QEvent::ScreenChangeInternal && m_controller)
            m_controller->backingPropertiesChanged();
    }

private:
    // For example, an 820×680 outer frame around an 820×652 client area gives a decoration of
    // 0×28.
    QSize decoration() const { return frameGeometry().size() - geometry().size(); }
    void applyFrame()
    {
        // Qt's size limits and size apply to the client area, so the decoration is taken off each
        // outer size. Every result is at least 1×1, and the minimum is capped at the maximum.
        m_appliedDecoration = decoration();
        const QSize one(1, 1);
        setMaximumSize((m_maximum - m_appliedDecoration).expandedTo(one));
        setMinimumSize((m_minimum - m_appliedDecoration).expandedTo(one).boundedTo(maximumSize()));
        // An 820×680 frame with a 0×28 decoration resizes the client to 820×652. The top-left is
        // used unchanged because move() places a window by its outer frame.
        resize((m_frame.size() - m_appliedDecoration).expandedTo(one));
        move(m_frame.topLeft());
    }

    QPointer<QuickLookController> m_controller;
    QRect m_frame;
    QSize m_minimum;
    QSize m_maximum;
    QSize m_appliedDecoration;
};

// True for widgets that take typed text, so that Space typed there is not taken as closing the
// panel. A QTextEdit counts when it is writable, or when its flags allow editing although it is
// read-only.
bool isTextInput(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly() || (text->textInteractionFlags() & Qt::TextEditable);
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

// Each symbol button is 28×26 with a 15-point symbol, and its label serves as both the tooltip and
// the accessible name.
SymbolButton* symbolButton(const QString& symbol, const QString& label, QWidget* parent)
{
    auto* button = new SymbolButton(symbol, 15, QSize(28, 26), &Palette::primaryText, parent);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

CardButton* titledButton(const QString& title, const QString& label, QWidget* parent)
{
    auto* button = new CardButton(title, false, parent, toolsHeight - 2 * toolsInset);
    button->setAccessibleName(label);
    return button;
}

// A folder as the preview shelf shows it, at the shelf's width, at the top of the panel.
QWidget* folderView(const QUrl& url)
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 20, 24, 20);
    auto* preview = new FilePreview(url, view);
    preview->setFixedWidth(360);
    column->addWidget(preview, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
    return view;
}

// The theme source of the owner's card: the panel takes the owner's appearance.
Store* ownerStore(const QWidget* owner)
{
    // Only the first Surface found under the owner is used. With no owner, or no such child, the
    // result is null.
    const auto* card = owner ? owner->findChild<Surface*>() : nullptr;
    return card ? card->store() : nullptr;
}

// ScreenRect is y-up; conversions to and from Qt's y-down coordinates go through the primary
// screen's geometry.
QRectF primary() { return ScreenRect::primaryGeometry(); }

// Sets the panel's outer frame, with its minimum and maximum outer sizes.
void setPanelFrame(QWidget* panel, const ScreenRect& frame, const QSizeF& minimum, const QSizeF& maximum)
{
    // The frame is converted to Qt coordinates and rounded to whole pixels before the panel keeps
    // it.
    static_cast<QuickLookPanel*>(panel)->setFrame(frame.toQt(primary()).toRect(), minimum.toSize(), maximum.toSize());
}

// The minimum is 320×240 unless the frame is smaller: a 300×500 frame gives 300×240, so the
// minimum never exceeds the frame it is set with.
QSizeF minimumFor(const ScreenRect& frame) { return {std::min(frame.width, 320.0), std::min(frame.height, 240.0)}; }

// availableGeometry leaves out the parts of the screen taken by the system's bars and docks.
ScreenRect visibleFrameOf(const QScreen* screen) { return ScreenRect::fromQt(QRectF(screen->availableGeometry()), primary()); }

}  // namespace

// m_loader is declared before m_request, so the queue already exists when its pointer is captured
// for running jobs.
QuickLookController::QuickLookController(QObject* parent, Loader loader)
    : QObject(parent), m_load(loader ? std::move(loader) : Loader(&LoadedQuickLook::load)),
      m_loader(std::make_unique<SerialQueue>(QStringLiteral("tezmorin.quicklook"))),
      m_request(this, [queue = m_loader.get()](std::function<void()> job) { queue->async(std::move(job)); })
{
}

QuickLookController::~QuickLookController()
{
    // The request is cancelled first so that no pending result calls back into the controller
    // while it is being destroyed.
    m_request.cancel();
    removeDismissalMonitors();
    // The panel was made without a QObject parent, so nothing else deletes it.
    delete m_panel;
    // The queue finishes a load still running; its result is dropped.
    m_loader.reset();
}

Surface* QuickLookController::card() const { return m_card; }

bool QuickLookController::isShown() const { return m_panel && m_panel->isVisible(); }

// The panel is 820×680, capped at the visible area less 32 on each axis and at least 1. It is
// centred on the owner's frame, then kept within the visible area. A 1440×900 visible area gives
// 820×680; an 800×600 one gives 768×568.
ScreenRect QuickLookController::frame(const ScreenRect& around, const ScreenRect& visible)
{
    const double width = std::max(std::min(visible.width - 32, 820.0), 1.0);
    const double height = std::max(std::min(visible.height - 32, 680.0), 1.0);
    const ScreenRect centred{around.midX() - width / 2, around.midY() - height / 2, width, height};
    return WindowPlacement::constrain(centred, visible);
}

QString QuickLookController::zoomText(double magnification)
{
    // One decimal is kept below 10%: 0.05 gives "5.0%", 0.4 gives "40%" and 1.25 gives "125%".
    const double percent = magnification * 100;
    return magnification < 0.1 ? QString::asprintf("%.1f%%", percent) : QString::asprintf("%.0f%%", percent);
}

// Builds the panel, a flat themed card in it, and the card's column of the tools row over the
// content container. m_panel is set first because makeTools() parents the row to it and restyle()
// reads it.
QWidget* QuickLookController::makePanel(const ScreenRect& frame)
{
    auto* panel = new QuickLookPanel(this);
    m_panel = panel;
    panel->setWindowTitle(QStringLiteral("Quick Look"));
    // No maximum yet: show() sets the limits from the screen's visible area right after this.
    setPanelFrame(panel, frame, minimumFor(frame), QSizeF(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new Surface(ownerStore(m_owner), false, false, panel);
    m_card->setFlat(true);
    outer->addWidget(m_card);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_card->setContent(content);
    makeTools();
    column->addWidget(m_tools);
    m_contentContainer = new QWidget(content);
    m_contentLayout = new QVBoxLayout(m_contentContainer);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_contentContainer, 1);
    // Each theme change of the card recolours the panel and rebuilds any text on show.
    connect(m_card, &Surface::restyled, this, &QuickLookController::restyle);
    restyle();
    return panel;
}

void QuickLookController::restyle()
{
    if (!m_panel || !m_card)
        return;
    // The window behind the card, seen while it is resized.
    QPalette window = m_panel->palette();
    window.setColor(QPalette::Window, m_card->themePalette().panel());
    m_panel->setPalette(window);
    // A text's colours are set as it is laid out: it is laid out again in the new ones.
    if (m_shownText && isShown())
        installContent(textView(*m_shownText));
}

void QuickLookController::makeTools()
{
    // Parented to the panel here; makePanel() adds it to the card's column.
    m_tools = new QWidget(m_panel);
    auto* row = new QHBoxLayout(m_tools);
    row->setSpacing(10);
    // The buttons' bodies sit at the insets; their focus rings reach into them.
    row->setContentsMargins(14 - CardButton::ringMargin, toolsInset - CardButton::ringMargin, 14,
                            toolsInset - CardButton::ringMargin);
    SymbolButton* out = symbolButton(QStringLiteral("minus.magnifyingglass"), QStringLiteral("Zoom out"), m_tools);
    SymbolButton* in = symbolButton(QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom in"), m_tools);
    CardButton* actual = titledButton(QStringLiteral("Actual Size"),
                                      QStringLiteral("Actual size, one image pixel per display pixel"), m_tools);
    CardButton* fitButton = titledButton(QStringLiteral("Fit"), QStringLiteral("Fit image to window"), m_tools);
    m_zoomLabel = new QLabel(m_tools);
    m_zoomLabel->setFont(InterfaceFont::font(11));
    m_zoomLabel->setForegroundRole(QPalette::PlaceholderText);
    for (QWidget* item : std::initializer_list<QWidget*>{out, in, actual, fitButton, m_zoomLabel})
        row->addWidget(item);
    row->addStretch();
    connect(out, &SymbolButton::clicked, this, &QuickLookController::zoomOut);
    connect(in, &SymbolButton::clicked, this, &QuickLookController::zoomIn);
    connect(actual, &QPushButton::clicked, this, &QuickLookController::actualSize);
    connect(fitButton, &QPushButton::clicked, this, &QuickLookController::fit);
    // The tools stay hidden until an image is displayed.
    setToolsShown(false);
}

void QuickLookController::setToolsShown(bool shown)
{
    if (!m_tools)
        return;
    // The row is both hidden and given a fixed height of 0, so it takes no space in the column.
    m_tools->setFixedHeight(shown ? toolsHeight : 0);
    m_tools->setVisible(shown);
}

// Falls back from the owner's screen to the primary screen, then to the first screen; null only
// when there is no screen at all.
QScreen* QuickLookController::ownerScreen() const
{
    if (m_owner && m_owner->screen())
        return m_owner->screen();
    if (QGuiApplication::primaryScreen())
        return QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.front();
}

void QuickLookController::show(const Clip& clip, const std::optional<Payload>& payload, bool actualSize)
{
    // Without an owner nothing happens, and even the clip ID is left unchanged.
    if (!m_owner)
        return;
    // Recorded before the screen check, so the ID stays set even when no screen is found and
    // nothing is shown.
    m_clipID = clip.id;
    QScreen* screen = ownerScreen();
    if (!screen)
        return;
    const ScreenRect visible = visibleFrameOf(screen);
    const ScreenRect ownerFrame = ScreenRect::fromQt(QRectF(m_owner->frameGeometry()), primary());
    if (!m_panel)
        makePanel(frame(ownerFrame, visible));
    // Browsing from one clip to the next keeps the focus to give back.
    if (!m_panel->isVisible())
        m_previousResponder = m_owner->focusWidget() ? m_owner->focusWidget() : m_owner.data();

    // Both show() and dismiss() advance the generation, so each showing can be told from the last.
    ++m_generation;

    // Computed for every show, so the panel is centred on the owner again even when browsing from
    // clip to clip.
    const ScreenRect f = frame(ownerFrame, visible);
    // At least one pixel: a screen under 32 points would otherwise give a negative size.
    setPanelFrame(m_panel, f, minimumFor(f), {std::max(visible.width - 32, 1.0), std::max(visible.height - 32, 1.0)});

    // Content from the last clip goes now. The old image view is about to be replaced, so its
    // pointer is dropped first.
    setToolsShown(false);
    m_imageScroll = nullptr;
    m_shownText.reset();
    installContent(message(QStringLiteral("Loading…")));

    // Creates the native window so the key filter, the transient parent and the move to the
    // current desktop have a window to act on before show().
    m_panel->winId();
    static_cast<QuickLookPanel*>(m_panel.data())->readKeys();
    if (m_panel->windowHandle() && m_owner->windowHandle())
        m_panel->windowHandle()->setTransientParent(m_owner->windowHandle());
    // On the desktop the user is on, as the main window it opens from.
    WindowSystem::moveToCurrentDesktop(m_panel->windowHandle());
    m_panel->show();
    m_panel->activateWindow();
    // Installed again for every show; the install removes earlier monitors first, so browsing
    // between clips does not stack them.
    installDismissalMonitors();

    // A newer show or a dismissal cancels this request: its result never arrives.
    m_request.run<LoadedQuickLook>([clip, payload, load = m_load] { return load(clip, payload); },
                                   [this, actualSize](LoadedQuickLook loaded) {
                                       if (isShown())
                                           display(loaded, actualSize);
                                   });
}

void QuickLookController::display(const LoadedQuickLook& loaded, bool actualSize)
{
    if (!m_panel)
        return;
    // State from the last display is reset. Each branch below installs exactly one widget, and
    // some also retitle the panel.
    m_imageScroll = nullptr;
    m_shownText.reset();
    setToolsShown(false);
    m_panel->setWindowTitle(QStringLiteral("Quick Look"));
    if (const auto* image = std::get_if<LoadedQuickLook::Image>(&loaded.content)) {
        showImage(*image, actualSize);
    } else if (const auto* text = std::get_if<LoadedQuickLook::Text>(&loaded.content)) {
        m_shownText = *text;
        installContent(textView(*text));
    } else if (const auto* file = std::get_if<LoadedQuickLook::File>(&loaded.content)) {
        // The path quoted in the message comes from the file URL; a missing or unreadable file, or
        // one that is neither a file nor a folder, gets that message.
        const QString path = file->url.toLocalFile();
        const QFileInfo info(path);
        if (info.isFile() && info.isReadable()) {
            installContent(new QuickLookFilePreview(path));
            m_panel->setWindowTitle(info.fileName());
        } else if (info.isDir() && info.isReadable()) {
            // A folder shows as the preview shelf shows it; nothing in it is read.
            installContent(folderView(file->url));
            m_panel->setWindowTitle(info.fileName());
        } else {
            installContent(message(QStringLiteral("The file is unavailable at ") + path));
        }
    } else {
        installContent(message(std::get<LoadedQuickLook::Unsupported>(loaded.content).message));
    }
}

// The view is installed before it is given the image so that fitting can use its laid-out size.
void QuickLookController::showImage(const LoadedQuickLook::Image& image, bool actualSize)
{
    auto* scroll = new ZoomImageScrollView;
    m_imageScroll = scroll;
    setToolsShown(true);
    installContent(scroll);
    // The fit uses the final size of the view.
    if (m_panel->layout())
        m_panel->layout()->activate();
    // The panel's pixel ratio lets the view draw at the resolution of the panel's screen.
    scroll->setImage(image.image, image.pixels, m_panel->devicePixelRatioF());
    // Set before the zoom below, so the label already shows the first magnification.
    scroll->changed = [this] { updateZoomLabel(); };
    // With actualSize the image starts at 100%, one image pixel per display pixel; otherwise it is
    // fitted to the view.
    if (actualSize)
        scroll->setZoom(1);
    else
        scroll->fitImage();
    m_panel->setWindowTitle(QStringLiteral("Image"));
}

QWidget* QuickLookController::textView(const LoadedQuickLook::Text& text)
{
    // Colours come from the card's palette, or from a default Palette before the card exists.
    auto* view = new QuickLookText(text.text, text.pictures,
                                   QuickLookText::style(m_card ? m_card->themePalette() : Palette{}));
    // The document's root frame gets 24-pixel side and 20-pixel top and bottom margins, the insets
    // of the folder view.
    QTextFrameFormat insets = view->document()->rootFrame()->frameFormat();
    insets.setLeftMargin(24);
    insets.setRightMargin(24);
    insets.setTopMargin(20);
    insets.setBottomMargin(20);
    view->document()->rootFrame()->setFrameFormat(insets);
    // Sized to the container so the first layout uses the width the view will get. 700×500 is used
    // before the container has a size.
    const QSize size = m_contentContainer && !m_contentContainer->size().isEmpty() ? m_contentContainer->size()
                                                                                   : QSize(700, 500);
    view->resize(size);
    return view;
}

QWidget* QuickLookController::message(const QString& text)
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 0, 24, 0);
    auto* label = new QLabel(text, view);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setMaximumWidth(600);
    label->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(label, 0, Qt::AlignCenter);
    return view;
}

void QuickLookController::installContent(QWidget* view)
{
    if (!m_contentContainer)
        return;
    // Every item goes. Old widgets are hidden at once so they vanish before the new view shows,
    // and deleted later from the event loop rather than here.
    while (QLayoutItem* item = m_contentLayout->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater(), old->hide();
        delete item;
    }
    // A null view leaves the container empty, as dismiss() uses it.
    if (!view)
        return;
    // Shown explicitly because the container may already be visible, where a newly added child
    // would stay hidden.
    view->setParent(m_contentContainer);
    m_contentLayout->addWidget(view);
    view->show();
}

void QuickLookController::updateZoomLabel()
{
    // The label changes only while an image view exists; otherwise it keeps its last text, hidden
    // with the tools.
    if (m_zoomLabel && m_imageScroll)
        m_zoomLabel->setText(zoomText(m_imageScroll->magnification()));
}

void QuickLookController::zoomIn()
{
    // At 80% one step in gives 100%; the view's changed callback updates the label.
    if (m_imageScroll)
        m_imageScroll->setZoom(m_imageScroll->magnification() * zoomStep);
}

void QuickLookController::zoomOut()
{
    if (m_imageScroll)
        m_imageScroll->setZoom(m_imageScroll->magnification() / zoomStep);
}

void QuickLookController::actualSize()
{
    if (m_imageScroll)
        m_imageScroll->setZoom(1);
}

void QuickLookController::fit()
{
    if (m_imageScroll)
        m_imageScroll->fitImage();
}

void QuickLookController::dismiss(bool restoreFocus)
{
    // Done even when there is no panel, so a pending load and the monitors are dropped in every
    // case.
    m_clipID.reset();
    ++m_generation;
    m_request.cancel();
    removeDismissalMonitors();
    if (!m_panel)
        return;
    // Read before hide(), which would end the panel's activation; focus is given back only when
    // the panel had the keyboard.
    const bool wasKey = m_panel->isActiveWindow();
    m_panel->hide();
    m_imageScroll = nullptr;
    m_shownText.reset();
    installContent(nullptr);
    // The dismissal monitors pass false, so a click elsewhere or a switch to another application
    // keeps the focus where it went.
    if (restoreFocus && wasKey && QGuiApplication::applicationState() == Qt::ApplicationActive && m_owner) {
        m_owner->activateWindow();
        // The widget that had the focus may be gone meanwhile.
        if (m_previousResponder)
            m_previousResponder->setFocus(Qt::OtherFocusReason);
    }
    // Cleared every time so that the next show records the focus afresh.
    m_previousResponder = nullptr;
}

bool QuickLookController::windowShouldClose()
{
    dismiss(true);
    // The caller gets false, meaning that the window itself is not closed.
    return false;
}

void QuickLookController::backingPropertiesChanged()
{
    if (m_panel && m_imageScroll)
        m_imageScroll->updateBackingScale(m_panel->devicePixelRatioF());
}

void QuickLookController::recoverFrame()
{
    // Fits the shown panel into the visible area inset by 16 on each side. It keeps its size
    // unless that is larger, and is moved only as far as needed. A visible area of 1440×875 gives
    // 1408×843 with a 16-pixel inset, so an 820×680 panel keeps its size.
    if (!isShown())
        return;
    // Unlike ownerScreen(), this falls back to the primary screen only.
    QScreen* screen = m_owner && m_owner->screen() ? m_owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    ScreenRect area = visibleFrameOf(screen);
    area = {area.x + 16, area.y + 16, std::max(area.width - 32, 1.0), std::max(area.height - 32, 1.0)};
    const ScreenRect current = ScreenRect::fromQt(QRectF(m_panel->frameGeometry()), primary());
    const double width = std::min(current.width, area.width);
    const double height = std::min(current.height, area.height);
    const ScreenRect placed = WindowPlacement::constrain({current.x, current.y, width, height}, area);
    // The maximum outer size becomes the inset area, so the user cannot resize the panel beyond
    // it.
    setPanelFrame(m_panel, placed, minimumFor(placed), {area.width, area.height});
    if (m_imageScroll)
        m_imageScroll->updateBackingScale(screen->devicePixelRatio());
}

void QuickLookController::installDismissalMonitors()
{
    removeDismissalMonitors();
    // Clicks in the application's own windows, seen before their targets.
    qApp->installEventFilter(this);
    m_monitoring = true;
    // Clicks elsewhere on the desktop, also where they take no focus.
    m_outsideMouse = std::make_unique<GlobalMouseMonitor>([this] { dismiss(false); });
    // Queued, and the current state is read instead of the argument, so the panel stays if the
    // application is active again by the time this runs.
    m_inactiveObserver = connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState) {
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                dismiss(false);
        },
        Qt::QueuedConnection);
}

void QuickLookController::removeDismissalMonitors()
{
    // The flag makes sure only a filter that was installed is removed.
    if (m_monitoring)
        qApp->removeEventFilter(this);
    m_monitoring = false;
    // Not deleted from inside its own callback: it may be the caller.
    if (m_outsideMouse)
        m_outsideMouse.release()->deleteLater();
    // An empty handle, when no show has run, is disconnected without effect.
    disconnect(m_inactiveObserver);
    m_inactiveObserver = {};
}

bool QuickLookController::handleQuickLookKey(const QKeyEvent& event)
{
    // The context is the viewer while the panel is shown. Editing is set only when the focus is on
    // a text input inside the panel, and recording is set while a shortcut is being recorded.
    QuickLookKeyContext context = QuickLookKeys::context(
        event, isShown() ? QuickLookKeyContext::Window::Viewer : QuickLookKeyContext::Window::Other);
    const QWidget* focus = QApplication::focusWidget();
    context.editing = focus && focus->window() == m_panel && isTextInput(focus);
    context.recording = m_recording;
    // Swallow and Dismiss consume the press. Open and Pass return false, so the key goes on to the
    // control that has the focus.
    switch (QuickLookKeys::action(Qt::Key(event.key()), context)) {
    case QuickLookKeyAction::Swallow:
        return true;
    case QuickLookKeyAction::Dismiss:
        dismiss(true);
        return true;
    case QuickLookKeyAction::Open:
    case QuickLookKeyAction::Pass:
        break;
    }
    return false;
}

bool QuickLookController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only presses and double clicks on QWindow objects count, so each click is seen once, at its
    // window, rather than again at its widgets.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && watched->isWindowType()) {
        const QWindow* target = static_cast<QWindow*>(watched);
        const QWindow* own = m_panel ? m_panel->windowHandle() : nullptr;
        // The click goes on to its target.
        if (target != own)
            dismiss(false);
    }
    // Always false: the filter only watches and never stops a click.
    return false;
}

}  // namespace tz
