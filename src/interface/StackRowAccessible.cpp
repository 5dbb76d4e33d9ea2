/*
 * Exposes the painted rows of the stack list to screen readers through interface objects that hold
 * a clip id, not a row index. install() hands StackListView and List to installAccessibleFactory;
 * List makes and registers a Row the first time a row is asked for, and each Row makes its single
 * RemoveButton child the same way. Every query turns the id back into a row through rowOf, so an
 * element whose clip has left the stack reports itself invalid and answers with empty text and an
 * empty rect. Actions call straight into the list's moveUp, moveDown and removeRow.
 */
#include "StackRowAccessible.h"

#include "AccessibleFactory.h"
#include "StackListView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include <optional>

namespace tz::StackRowAccessible {
namespace {

// These strings are both offered by actionNames and compared against in doAction, so one function
// per name keeps the two in step.
QString moveUp() { return QStringLiteral("Move up"); }
QString moveDown() { return QStringLiteral("Move down"); }

// One element of a row (the row itself or its remove button), found again by
// its clip id, so it follows the row through reorders.
class Element : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    Element(StackListView* list, const QUuid& id)
        : m_list(list)
        , m_id(id)
    {
    }

    // Valid only while the clip id still resolves to a row, so an element outlives its row
    // harmlessly but is reported as gone.
    bool isValid() const override { return row().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Only visibility is reported; a deleted list counts as invisible too.
        state.invisible = !m_list || !m_list->isVisible();
        return state;
    }
    QRect rect() const override
    {
        const std::optional<int> index = row();
        if (!index)
            return {};
        // area gives viewport coordinates; only the top-left corner is mapped to the screen, and
        // the size is kept as it is.
        const QRect local = area(*index);
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is the only extra interface these elements offer.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    // m_list is a QPointer, so once the list widget is deleted this yields none and every element
    // goes invalid instead of touching a dead widget.
    std::optional<int> row() const { return m_list ? m_list->rowOf(m_id) : std::nullopt; }
    virtual QRect area(int row) const = 0;

    QPointer<StackListView> m_list;
    const QUuid m_id;
};

class RemoveButton : public Element {
public:
    // The parent row is kept as a registry id, not a pointer, so parent() looks it up each time.
    RemoveButton(StackListView* list, const QUuid& id, QAccessible::Id row)
        : Element(list, id)
        , m_row(row)
    {
    }
    QAccessibleInterface* parent() const override { return QAccessible::accessibleInterface(m_row); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        const std::optional<int> index = row();
        return kind == QAccessible::Name && index ? StackListView::removeLabel(m_list->titleAt(*index)) : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // The button acts on the clip's current row, which may differ from its row when the button
        // was made.
        if (const std::optional<int> index = row(); index && name == pressAction())
            m_list->removeRow(*index);
    }

protected:
    QRect area(int row) const override { return m_list->removeRect(row); }

private:
    const QAccessible::Id m_row;
};

class Row : public Element {
public:
    Row(StackListView* list, const QUuid& id)
        : Element(list, id)
    {
    }
    ~Row() override
    {
        // The row owns its button's registration, so the button leaves the registry together with
        // the row.
        if (m_remove)
            QAccessible::deleteAccessibleInterface(m_remove);
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index != 0 || !m_list)
            return nullptr;
        // Made on the first request only; const_cast is needed because child() is const while
        // uniqueId takes a non-const interface.
        if (!m_remove)
            m_remove = QAccessible::registerAccessibleInterface(
                new RemoveButton(m_list, m_id, QAccessible::uniqueId(const_cast<Row*>(this))));
        return QAccessible::accessibleInterface(m_remove);
    }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return m_remove && child == QAccessible::accessibleInterface(m_remove) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Only the remove button can be hit; any other point inside the row gives null.
        QAccessibleInterface* remove = child(0);
        return remove && remove->rect().contains(x, y) ? remove : nullptr;
    }
    QString text(QAccessible::Text kind) const override
    {
        const std::optional<int> index = row();
        return kind == QAccessible::Name && index ? m_list->titleAt(*index) : QString();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    // Both always offered: at either end the move leaves the order as it is.
    QStringList actionNames() const override { return {moveUp(), moveDown()}; }
    void doAction(const QString& name) override
    {
        const std::optional<int> index = row();
        if (!index)
            return;
        if (name == moveUp())
            m_list->moveUp(*index);
        else if (name == moveDown())
            m_list->moveDown(*index);
    }

protected:
    QRect area(int row) const override { return m_list->rowRect(row); }

private:
    // 0 means no button has been made yet; mutable because the const child() fills it in.
    mutable QAccessible::Id m_remove = 0;
};

// The list: its children are the rows, made on demand and kept per clip id.
class List : public QAccessibleWidget {
public:
    explicit List(StackListView* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
    ~List() override
    {
        // Deleting each Row also deletes its remove button through ~Row.
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return list()->rowCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        const QUuid id = list()->idAt(index);
        // A missing key gives a default 0, which this code treats as no interface made yet.
        if (const QAccessible::Id known = m_rows.value(id))
            return QAccessible::accessibleInterface(known);
        // Rows whose clip has left the stack go before a new one is made.
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            // Example: with clips A, B, C stacked, B removed and a new clip D asked for, B's
            // interface is deleted here before D's is registered; the sweep only runs when a new
            // row is needed.
            if (list()->rowOf(it.key())) {
                ++it;
            } else {
                QAccessible::deleteAccessibleInterface(it.value());
                it = m_rows.erase(it);
            }
        }
        const QAccessible::Id made = QAccessible::registerAccessibleInterface(new Row(list(), id));
        m_rows.insert(id, made);
        return QAccessible::accessibleInterface(made);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only rows already made are matched, by looking up each current row's id in the hash.
        for (int i = 0; i < childCount(); ++i)
            if (const QAccessible::Id id = m_rows.value(list()->idAt(i)); id && QAccessible::accessibleInterface(id) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates; rowAt gives none on separator lines and side
        // padding, so nothing is reported there.
        const std::optional<int> row = list()->rowAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return row ? child(*row) : nullptr;
    }

private:
    StackListView* list() const { return static_cast<StackListView*>(widget()); }
    mutable QHash<QUuid, QAccessible::Id> m_rows;
};

}  // namespace

void install() { installAccessibleFactory<StackListView, List>(); }

}  // namespace tz::StackRowAccessible
