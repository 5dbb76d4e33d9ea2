#pragma once

#include "core/Clip.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <optional>
#include <utility>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tz {

class PrimaryButton;
class Store;
class Surface;
class SymbolButton;

// The content of the preview shelf, 225 × 460: the focused clip, one
// presentation per display payload (a file, rich text, an image with its
// properties, plain text, or the types it cannot show), with "Copy again".
// It owns no data: it shows the store's focused clip.
class PreviewView : public QWidget {
    Q_OBJECT
public:
    enum class Presentation { File, Rich, Image, Text, Opaque };
    using Rows = QList<std::pair<QString, QString>>;

    explicit PreviewView(Store* store, QWidget* parent = nullptr);

    // How a payload is shown: the first test that holds.
    static Presentation presentationFor(const Payload& payload);
    // "Format", "Dimensions" and "Resolution" of an image payload, from its
    // headers; none when the bytes are no image.
    static Rows imageProperties(const Payload& payload);

    Surface* surface() const { return m_surface; }
    SymbolButton* closeButton() const { return m_close; }
    PrimaryButton* copyButton() const { return m_copy; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The presentations shown, in payload order. A clip of many parts shows
    // more of them as its end is scrolled into view.
    QList<QWidget*> presentations() const;
    // The clip shown; none without a focused clip.
    const std::optional<Clip>& shownClip() const { return m_shown; }

signals:
    // Requests for the shell: lay the shelves out again (the preview was closed),
    // and show a payload of a clip in the viewer.
    void shelvesUpdateRequested();
    void quickLookRequested(const tz::Clip& clip, const std::optional<tz::Payload>& payload, bool actualSize);

private:
    QWidget* makeHeader();
    void refresh();
    void rebuild();
    void buildSome(int generation);
    bool nearEnd() const;
    void scrolled();
    QWidget* presentation(const Clip& clip, const Payload& payload);
    // A short text of white space only among a composition's parts: a separator.
    static bool isSeparatorPart(const Clip& clip, const Payload& payload);
    QWidget* imagePresentation(const Clip& clip, const Payload& payload);
    QWidget* opaquePresentation(const Clip& clip, const Payload& payload);
    QLabel* selectable(const QString& text, const QFont& font, bool secondary);
    void restyleSecondary();

    QPointer<Store> m_store;
    Surface* m_surface = nullptr;
    SymbolButton* m_close = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_payloads = nullptr;
    QWidget* m_footer = nullptr;
    PrimaryButton* m_copy = nullptr;
    std::optional<Clip> m_shown;
    // The payloads still to be shown, and the rebuild they belong to.
    std::deque<Payload> m_pending;
    int m_generation = 0;
    bool m_waitingForScroll = false;
    QList<QPointer<QLabel>> m_secondary;
};

}  // namespace tz
