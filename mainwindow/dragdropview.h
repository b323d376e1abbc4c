#pragma once
// DragDropView: the directory tree and the file list of the main window, as Qt tree widgets whose rows
// are dragged out as host files and on which host files and folders are dropped. The window's handlers
// do the work: dragRow fills the drag (false: the drag does not start), dropObject takes a drop.

#include <QTreeWidget>

#include <functional>

class QMimeData;

class DragDropView : public QTreeWidget
{
    Q_OBJECT
public:
    using DragRow = std::function<bool(QMimeData *drag, int row)>;
    using DropObject = std::function<void(const QMimeData *item, int action)>;

    DragDropView(QWidget *parent, DragRow dragRow, DropObject dropObject);

    // Takes drops of host files and folders from now on; the view's own rows only when ownRows is set
    // (rows of the file list dropped back on it would only meet themselves in the same directory).
    void acceptHostItems(bool ownRows);

    // Whether a drag or drop carries at least one host file or folder.
    static bool carriesHostItems(const QMimeData *data);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool takes(const QDropEvent *event) const;

    bool m_ownRows = false;
    DragRow m_dragRow;
    DropObject m_dropObject;
};
