#pragma once
// frmAbout: the About box: the product's name, version, ownership line and the maker's two links.

#include <QDialog>
#include <QLabel>

#include <functional>

class QPushButton;
class QUrl;

// A label that reports presses and the pointer entering and leaving it.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void pressed();
    void entered();
    void left();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    // The open About box, or a new one when none is open.
    static frmAbout *instance();

    void Layout();
    void CreateControls();
    void cmdOK_Action();
    bool StaticText11_MouseDown();
    void StaticText11_MouseExit();
    void StaticText11_MouseEnter();
    bool StaticText12_MouseDown();
    void StaticText12_MouseExit();
    void StaticText12_MouseEnter();
    void AddMenuHandlers();
    void Event_Open();

    // Opens a link in the desktop's handler; tests replace it. True when the desktop took it.
    static std::function<bool(const QUrl &url)> openUrl;

    QLabel *StaticText2 = nullptr;
    QLabel *StaticText3 = nullptr;
    QLabel *lblVersion = nullptr;
    QPushButton *cmdOK = nullptr;
    LinkLabel *StaticText11 = nullptr;
    LinkLabel *StaticText12 = nullptr;

    // The program's version, as the About box shows it.
    static QString version();

    static const char *const kMailAddress;
    static const char *const kWebAddress;
    static const char *const kOwnership;

private:
    frmAbout();
    // Opens one link; a refusal is reported with the same message the program always gives.
    void openLink(const QUrl &url);
};
