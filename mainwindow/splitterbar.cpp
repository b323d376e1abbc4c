/*
 * Turns left-button presses and drags on the bar into mouseDown and mouseDrag signals, in
 * bar-local coordinates. Every press and move is accepted, so none passes to the parent.
 */
#include "mainwindow/splitterbar.h"

#include <QMouseEvent>

SplitterBar::SplitterBar(QWidget *parent) : QFrame(parent)
{
    setCursor(Qt::SplitHCursor);
}

void SplitterBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        emit mouseDown(p.x(), p.y());
    }
    event->accept();
}

void SplitterBar::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        emit mouseDrag(p.x(), p.y());
    }
    event->accept();
}
