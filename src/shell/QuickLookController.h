#pragma once

#include "LoadedQuickLook.h"
#include "ZoomImageScrollView.h"
#include "platform/BackgroundWork.h"
#include "platform/ScreenRect.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QVBoxLayout;

namespace tz {

class GlobalMouseMonitor;
class Surface;
class SerialQueue;

// The viewer: one decorated panel above the main window that shows a clip, or
// one payload of it. It shows "Loading…" at once; loads run one at a time on
// their own queue, and a result that a newer show or a dismissal overtook is
// dropped. It closes on a click outside it, when the application goes inactive,
// on its close box, or by Space or Escape, and gives the keyboard focus back.
class QuickLookController : public QObject {
    Q_OBJECT
public:
    using Loader = std::function<LoadedQuickLook(const Clip&, const std::optional<Payload>&)>;

    // `loader` none: LoadedQuickLook::load.
    explicit QuickLookController(QObject* parent = nullptr, Loader loader = {});
    ~QuickLookController() override;

    void setOwner(QWidget* owner) { m_owner = owner; }
    QWidget* owner() const { return m_owner; }
    QWidget* panel() const { return m_panel; }
    bool isShown() const;
    ZoomImageScrollView* imageScroll() const { return m_imageScroll; }
    quint64 generation() const { return m_generation; }
    std::optional<QUuid> clipID() const { return m_clipID; }
    QWidget* tools() const { return m_tools; }
    QLabel* zoomLabel() const { return m_zoomLabel; }
    // The panel's themed card: the owner's theme and appearance, following their changes.
    Surface* card() const;

    void show(const Clip& clip, const std::optional<Payload>& payload, bool actualSize);
    void dismiss(bool restoreFocus);
    void recoverFrame();

    // The panel frame for an owner frame and a screen's visible frame (y-up).
    static ScreenRect frame(const ScreenRect& around, const ScreenRect& visible);
    // "40%", "5.0%" below 10 percent.
    static QString zoomText(double magnification);

    QWidget* makePanel(const ScreenRect& frame);
    void display(const LoadedQuickLook& loaded, bool actualSize);

    // Space and Escape pressed in the panel: they close it, a held Space does
    // nothing; true when the press is consumed.
    bool handleQuickLookKey(const QKeyEvent& event);
    // While a shortcut is being recorded the panel's keys pass on.
    void setRecording(bool recording) { m_recording = recording; }

    // The close box: the panel is only hidden, never closed.
    bool windowShouldClose();
    void backingPropertiesChanged();
    void zoomIn();
    void zoomOut();
    void actualSize();
    void fit();

private:
    void makeTools();
    void restyle();
    void installContent(QWidget* view);
    QWidget* message(const QString& text);
    QWidget* textView(const LoadedQuickLook::Text& text);
    void showImage(const LoadedQuickLook::Image& image, bool actualSize);
    void setToolsShown(bool shown);
    void updateZoomLabel();
    void installDismissalMonitors();
    void removeDismissalMonitors();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QScreen* ownerScreen() const;

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_panel;
    QPointer<ZoomImageScrollView> m_imageScroll;
    quint64 m_generation = 0;
    std::optional<QUuid> m_clipID;
    QPointer<QWidget> m_previousResponder;
    bool m_monitoring = false;
    std::unique_ptr<GlobalMouseMonitor> m_outsideMouse;
    QMetaObject::Connection m_inactiveObserver;
    QPointer<Surface> m_card;
    // The text on show, laid out again in the new colours when they change.
    std::optional<LoadedQuickLook::Text> m_shownText;
    QWidget* m_contentContainer = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_tools = nullptr;
    QLabel* m_zoomLabel = nullptr;
    Loader m_load;
    std::unique_ptr<SerialQueue> m_loader;
    // The pending request: a newer show or a dismissal cancels it.
    BackgroundWork m_request;
    bool m_recording = false;
};

}  // namespace tz
