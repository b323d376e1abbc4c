#include "mainwindow/dragdropview.h"

#include "appshell/longoperation.h"
#include "mainwindow/browser.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <algorithm>

DragDropView::DragDropView(QWidget *parent, DragRow dragRow, DropObject dropObject)
    : QTreeWidget(parent), m_dragRow(std::move(dragRow)), m_dropObject(std::move(dropObject))
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setAcceptDrops(false);
}

void DragDropView::acceptHostItems(bool ownRows)
{
    m_ownRows = ownRows;
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

bool DragDropView::carriesHostItems(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

bool DragDropView::takes(const QDropEvent *event) const
{
    // While an operation runs nothing can be imported: the drop is refused where the desktop shows it.
    return !LongOperation::running() && carriesHostItems(event->mimeData()) &&
           (m_ownRows || event->source() != this);
}

void DragDropView::startDrag(Qt::DropActions /*supportedActions*/)
{
    QTreeWidgetItem *item = currentItem();
    if (!item || !m_dragRow)
        return;
    // Everything is written before the drag starts; a drag that could not be written whole never starts.
    auto *data = new QMimeData;
    const QPointer<DragDropView> alive(this);
    // The button may have been let go while the items were written, its release refused with the
    // other input meanwhile: the drag ended there, and nothing is carried.
    if (!m_dragRow(data, Browser::rowOf(this, item)) || !alive ||
        QGuiApplication::mouseButtons() == Qt::NoButton) {
        delete data;
        return;
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void DragDropView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!takes(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DragDropView::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class scrolls near the edges; whether the drop is taken is decided here.
    QTreeWidget::dragMoveEvent(event);
    if (!takes(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DragDropView::dropEvent(QDropEvent *event)
{
    // Rows are never moved by a drop: what is dropped is imported by the window's handler.
    if (!takes(event) || !m_dropObject) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_dropObject(event->mimeData(), static_cast<int>(event->dropAction()));
}
