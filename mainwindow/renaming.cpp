#include "mainwindow/renaming.h"

#include "appshell/latin1text.h"
#include "engine/catalogue.h"
#include "engine/rename.h"
#include "mainwindow/browser.h"
#include "mainwindow/editoptions.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/state.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeWidget>

namespace
{

QModelIndex indexOf(const QTreeWidget *view, const QTreeWidgetItem *item)
{
    const QTreeWidgetItem *parent = item->parent();
    if (!parent)
        return view->model()->index(view->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)), 0);
    return view->model()->index(parent->indexOfChild(const_cast<QTreeWidgetItem *>(item)), 0,
                                indexOf(view, parent));
}

QTreeWidgetItem *itemOf(const QTreeWidget *view, const QModelIndex &index)
{
    if (!index.isValid())
        return nullptr;
    if (!index.parent().isValid())
        return view->topLevelItem(index.row());
    QTreeWidgetItem *parent = itemOf(view, index.parent());
    return parent ? parent->child(index.row()) : nullptr;
}

// One open in-place edit. It watches the editor for keys (Escape reaches the list's key handler
// first, as a keystroke in the cell), the delegate for the editor's close and the model for the row
// going away, and then runs the commit and the caller's next step.
class InPlaceEdit : public QObject
{
public:
    InPlaceEdit(frmMain *window, QTreeWidget *view, QTreeWidgetItem *item, std::function<void()> then)
        : QObject(QCoreApplication::instance()), m_windowWidget(window), m_view(view),
          m_index(indexOf(view, item)), m_then(std::move(then))
    {
    }

    void open(QTreeWidgetItem *item)
    {
        m_wasEditable = item->flags().testFlag(Qt::ItemIsEditable);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        Module1::gOldString = item->text(0);
        m_view->editItem(item, 0);
        Module1::gDone = false;
        m_editor = m_view->indexWidget(m_index);
        if (!m_editor) {
            // The view would not open an editor (the row is hidden, or the view busy): nothing to wait for.
            ended(End::Abandoned);
            return;
        }
        m_editor->installEventFilter(this);
        m_windowWidget->installEventFilter(this);
        connect(m_view->itemDelegateForIndex(m_index), &QAbstractItemDelegate::closeEditor, this,
                [this](QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
                    if (editor == m_editor)
                        ended(hint == QAbstractItemDelegate::RevertModelCache ? End::Escaped
                                                                              : End::Committed);
                });
        // A row removed or a list refilled under the editor ends the edit with nothing to commit.
        const auto rowGone = [this] {
            if (!m_index.isValid())
                ended(End::Abandoned);
        };
        connect(m_view->model(), &QAbstractItemModel::rowsRemoved, this, rowGone);
        connect(m_view->model(), &QAbstractItemModel::modelReset, this, rowGone);
        connect(m_editor, &QObject::destroyed, this, [this] { ended(End::Abandoned); });
    }

    bool isOpen() const { return m_end == End::Open; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        frmMain *main = window();
        if (!main || !m_view || m_end != End::Open)
            return false;
        if (watched == main && event->type() == QEvent::Close && m_editor) {
            // Closing commits the typed name first, so the save offer that closing makes sees it.
            m_view->itemDelegateForIndex(m_index)->setModelData(m_editor, m_view->model(), m_index);
            ended(End::Committed);
            return false;
        }
        if (watched != m_editor || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->matches(QKeySequence::Cancel) ? QString(QChar(27)) : key->text();
        const int32_t row = Browser::rowOf(m_view, itemOf(m_view, m_index));
        if (m_view == main->tvwDB)
            return main->tvwDB_CellKeyDown(row, 0, text);
        return main->lvwDB_CellKeyDown(row, 0, text);
    }

private:
    enum class End { Open, Committed, Escaped, Abandoned };

    void ended(End how)
    {
        if (m_end != End::Open)
            return;
        m_end = how;
        // A commit or Escape is finished at once, before whatever ended the edit goes on (a click
        // that left the cell may refill the list). An edit whose row went away, or one ended while
        // the window is hidden or torn down, is finished from the event loop instead.
        if (how != End::Abandoned && window() && m_view && m_view->isVisible())
            finish();
        else
            QMetaObject::invokeMethod(
                this, [this] { finish(); }, Qt::QueuedConnection);
    }

    void finish()
    {
        frmMain *main = window();
        QTreeWidgetItem *item = main && m_view ? itemOf(m_view, m_index) : nullptr;
        if (item) {
            if (!m_wasEditable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The list's end-of-edit event, with the row where the edited entry stands now.
            if (m_end == End::Committed && m_view == main->tvwDB)
                main->tvwDB_CellAction(Browser::rowOf(m_view, item), 0);
            else if (m_end == End::Committed)
                main->lvwDB_CellAction(m_view->indexOfTopLevelItem(item), 0);
        }
        // Every end of an edit ends the wait, also one that the commit did not see.
        Module1::gDone = true;
        if (main && m_then)
            m_then();
        deleteLater();
    }

    // The main window while it is whole: none once it is deleted, or while it is being destroyed
    // (its type is then no longer frmMain), so nothing reaches into a window half torn down.
    frmMain *window() const { return qobject_cast<frmMain *>(m_windowWidget.data()); }

    QPointer<QWidget> m_windowWidget;
    QPointer<QTreeWidget> m_view;
    QPersistentModelIndex m_index;
    QPointer<QWidget> m_editor;
    std::function<void()> m_then;
    End m_end = End::Open;
    bool m_wasEditable = false;
};

QPointer<InPlaceEdit> s_current;

// The catalogue's answer to a rename, with the texts as the lists hold them.
bool renameRefused(const QString &newName, int32_t dirSector)
{
    return Module2::RenameFile(Latin1Text::bytes(newName), Latin1Text::bytes(Module1::gOldString), dirSector,
                               EditOptions::deleteLocked()) == Engine::Outcome::Refused;
}

} // namespace

namespace Renaming
{

void editName(frmMain *window, QTreeWidget *view, QTreeWidgetItem *item, std::function<void()> then)
{
    // One edit at a time: a second would watch the same editor and commit the same name twice.
    if (editing())
        return;
    auto *edit = new InPlaceEdit(window, view, item, std::move(then));
    s_current = edit;
    edit->open(item);
}

bool editing()
{
    return s_current && s_current->isOpen();
}

QString cutAtReturn(const QString &text)
{
    const qsizetype cr = text.indexOf(QChar(13));
    return cr < 0 ? text : text.left(cr);
}

void commitTreeEdit(frmMain & /*window*/, QTreeWidgetItem *item, int column)
{
    if (!item) {
        Module1::gDone = true;
        return;
    }
    const QString typed = item->text(column);
    if (typed.isEmpty()) {
        Module1::gDone = true;
        item->setText(0, Module1::gOldString);
        return;
    }
    if (Module1::mSelectedNode >= 0) {
        // The row names the directory and its parent; it is renamed only when the parent still
        // holds it under the old name, so a row left over from an earlier state renames nothing.
        const int32_t parent = item->text(2).toInt();
        const int32_t sector = item->text(1).toInt();
        const bool same =
            Module2::GetSector(parent, Latin1Text::bytes(Module1::gOldString)) == sector && sector >= 0;
        const bool refused = !same || renameRefused(typed, parent);
        item->setText(0, refused ? Module1::gOldString : cutAtReturn(typed));
    }
    Module1::gDone = true;
}

void commitListEdit(frmMain &window, QTreeWidgetItem *item, int column)
{
    const QString typed = item ? item->text(column) : QString();
    if (!typed.isEmpty() && Module1::mSelectedItem >= 0) {
        QTreeWidgetItem *treeRow = nullptr;
        if (item->text(1).contains(u'D')) {
            const std::optional<uint32_t> sector = Latin1Text::hexCell(item->text(3));
            treeRow = sector ? window.treeItemOfSector(static_cast<int32_t>(*sector)) : nullptr;
        }
        if (!renameRefused(typed, Module1::mSelectedNode)) {
            const QString name = cutAtReturn(typed);
            // The edited row itself: the list may have re-sorted it under its new text.
            item->setText(0, name);
            if (treeRow)
                treeRow->setText(0, name);
        }
    }
    Module1::gDone = true;
}

} // namespace Renaming

void frmMain::tvwDB_CellAction(int32_t row, int32_t column)
{
    Renaming::commitTreeEdit(*this, treeItem(row), column);
}

void frmMain::lvwDB_CellAction(int32_t row, int32_t column)
{
    Renaming::commitListEdit(*this, lvwDB->topLevelItem(row), column);
}
