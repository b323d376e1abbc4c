#pragma once
// SplitterBar: the raised bar between the directory tree and the file list; reports presses and drags.

#include <QFrame>

class SplitterBar : public QFrame
{
    Q_OBJECT
public:
    explicit SplitterBar(QWidget *parent);

signals:
    // x and y are measured inside the bar.
    void mouseDown(int x, int y);
    void mouseDrag(int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
