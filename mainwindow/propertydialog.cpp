/*
 * Builds the fixed-size modal frame that the small property dialogs share and makes their 80 x 20
 * command buttons. It also runs each dialog's Event_Open once, on its first show, before the base
 * class handles the show.
 */
#include "mainwindow/propertydialog.h"

#include <QPushButton>

PropertyDialog::PropertyDialog(QWidget *parent, const QString &title, int width, int height,
                               DialogLook::TitleButtons buttons)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    // Escape and the close box reject the dialog, which the commands read as Cancel.
    DialogLook::fixSize(*this, width, height, buttons);
}

QPushButton *PropertyDialog::addButton(const char *name, const QString &caption, int left, int top,
                                       bool isDefault)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, 80, 20);
    // With auto-default off, focus on another button does not take Return away from the default
    // one.
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    return button;
}

void PropertyDialog::showEvent(QShowEvent *event)
{
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
    QDialog::showEvent(event);
}
