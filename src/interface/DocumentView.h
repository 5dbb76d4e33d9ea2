#pragma once

#include <QTextEdit>

#include <memory>

namespace tz {

// A document built on a worker thread on its way to the view on the GUI
// thread. A document that no view takes is deleted on the GUI thread.
class DocumentHandoff {
public:
    DocumentHandoff() = default;
    // Moves `document` to the GUI thread; call on the thread that made it.
    explicit DocumentHandoff(std::unique_ptr<QTextDocument> document);

    explicit operator bool() const { return m_holder && m_holder->document; }
    std::unique_ptr<QTextDocument> take() const;

private:
    struct Holder {
        QTextDocument* document = nullptr;
        ~Holder();
    };
    std::shared_ptr<Holder> m_holder;
};

// Read-only, selectable text on the card: no frame, no background, no margin.
// Either as tall as its text (inside a scroll view of its own parent), or a
// fixed height that scrolls itself.
class DocumentView : public QTextEdit {
    Q_OBJECT
public:
    enum class Sizing { FitText, Scroll };

    explicit DocumentView(Sizing sizing, QWidget* parent = nullptr);

    // Shows `document` (made on any thread, now on this one), which the view takes.
    void show(std::unique_ptr<QTextDocument> document);
    bool hasHeightForWidth() const override { return m_sizing == Sizing::FitText; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Sizing m_sizing;
};

}  // namespace tz
