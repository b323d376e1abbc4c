#pragma once
// The small modal property dialogs' common frame: a fixed-size box that fills itself when first shown.

#include "appshell/dialoglook.h"

#include <QDialog>
#include <QPointer>

class QPushButton;

class PropertyDialog : public QDialog
{
    Q_OBJECT
public:
    // Fills the controls from the image or the hand-over globals. Runs when the dialog is first
    // shown; tests call it directly instead of showing the dialog.
    virtual void Event_Open() = 0;

protected:
    PropertyDialog(QWidget *parent, const QString &title, int width, int height,
                   DialogLook::TitleButtons buttons);
    // A push button of the dialogs' usual 80 x 20; the default one answers Return.
    QPushButton *addButton(const char *name, const QString &caption, int left, int top, bool isDefault);
    void showEvent(QShowEvent *event) override;

private:
    bool m_opened = false;
};

// The open dialog of its class, or a new one when none is open: the shared instance of the address and
// attribute dialogs.
template <typename Dialog> Dialog *openOrNew(QWidget *parent)
{
    static QPointer<Dialog> open;
    if (!open)
        open = new Dialog(parent);
    return open;
}
