#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace tz {

class PopUpButton;
class PrimaryButton;
class StackDragSession;
class StackListView;
class Store;
class Surface;
class TextButton;

// The content of the stack shelf, 225 × 460: the header with the count and
// "Clear", the numbered list of stacked clips, the separator picker and "Copy
// stack". It owns no data; it shows the store's stack and changes it.
class StackView : public QWidget {
    Q_OBJECT
public:
    // The separator choices, in menu order.
    static const std::vector<std::pair<QString, QString>>& separators();

    explicit StackView(Store* store, QWidget* parent = nullptr);
    // With the drag run by `session` (tests drive the drag through it).
    StackView(Store* store, std::unique_ptr<StackDragSession> session, QWidget* parent = nullptr);

    Surface* surface() const { return m_surface; }
    StackListView* list() const { return m_list; }
    TextButton* clearButton() const { return m_clear; }
    PopUpButton* picker() const { return m_picker; }
    PrimaryButton* copyButton() const { return m_copy; }
    QString countText() const;

signals:
    // The stack was cleared or a clip taken out: the shelves are laid out again.
    void shelvesUpdateRequested();

private:
    QWidget* makeHeader();
    QWidget* makeFooter();
    void clear();
    void showState();
    void showPrefs();

    QPointer<Store> m_store;
    Surface* m_surface = nullptr;
    QWidget* m_badge = nullptr;
    TextButton* m_clear = nullptr;
    StackListView* m_list = nullptr;
    PopUpButton* m_picker = nullptr;
    PrimaryButton* m_copy = nullptr;
};

}  // namespace tz
