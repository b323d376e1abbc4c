/*
 * Builds and runs the About box, a fixed-size modal dialog showing the name, the compiled-in
 * version, an ownership line and two underlined links. The constructor lays out the window,
 * creates the controls and then fills in the version, in that order, because Event_Open writes
 * into lblVersion, which CreateControls makes. LinkLabel turns presses and the pointer entering
 * and leaving into signals. The dialog connects those signals to handlers that change the cursor
 * or open the link through the replaceable openUrl hook. instance keeps at most one dialog alive
 * through a guarded pointer.
 */
#include "appshell/about.h"

#include "appshell/dialoglook.h"
#include "engine/image.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

#ifndef TAVISK_VERSION
// Used only when the build defines no version, so version() always has text to show.
#define TAVISK_VERSION "2.0.0"
#endif

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first so the label keeps its usual handling, and the signal follows
    // it.
    QLabel::mousePressEvent(event);
    emit pressed();
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    emit entered();
}

void LinkLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    emit left();
}

const char *const frmAbout::kMailAddress = "tavisk@example.org";
const char *const frmAbout::kWebAddress = "https://example.org/tavisk";
const char *const frmAbout::kOwnership = "\u00A9 2024 The Tavisk developers";

// The default hook hands the link to the desktop and passes on its success; tests assign another
// function here.
std::function<bool(const QUrl &url)> frmAbout::openUrl = [](const QUrl &url) {
    return QDesktopServices::openUrl(url);
};

namespace
{
// The dialog deletes itself on close, and QPointer then reads null, so instance() builds a fresh
// dialog instead of returning a dead one.
QPointer<frmAbout> s_about;
}

frmAbout *frmAbout::instance()
{
    if (!s_about)
        s_about = new frmAbout;
    return s_about;
}

frmAbout::frmAbout()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
    Event_Open();
}

void frmAbout::Layout()
{
    setWindowTitle(QStringLiteral("About Tavisk"));
    // The title must already be set here, because fixSize widens the window beyond 366 when the
    // title and its two buttons need more room.
    DialogLook::fixSize(*this, 366, 252, DialogLook::TitleButtons::CloseAndMinimise);
    setModal(true);
}

void frmAbout::CreateControls()
{
    auto label = [this](const QString &text, int left, int top, int width, int height) {
        auto *l = new QLabel(text, this);
        l->setGeometry(left, top, width, height);
        l->setWordWrap(true);
        return l;
    };
    StaticText2 = label(QString::fromUtf8(kOwnership), 25, 55, 172, 18);
    // The design's width, unless the ownership line needs more to show whole on one line.
    StaticText2->resize(std::max(172, StaticText2->fontMetrics().horizontalAdvance(StaticText2->text()) + 2),
                        18);
    StaticText3 = label(QStringLiteral("Tavisk"), 25, 21, 277, 17);
    lblVersion = label(QStringLiteral("Version"), 25, 38, 277, 16);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(256, 208, 90, 24);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    // OK is the default button, so Enter accepts the dialog as well as a click does.
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Action);

    auto link = [this](const char *text, int left, int top) {
        auto *l = new LinkLabel(QString::fromUtf8(text), this);
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        l->adjustSize();
        l->move(left, top);
        return l;
    };
    // Side by side on one line; the web link moves right only as far as the mail link needs.
    StaticText11 = link(kMailAddress, 25, 72);
    // geometry().right() is left + width - 1. For example, a mail link 80 wide at 25 ends at 104,
    // so the web link goes to 117 rather than 111.
    StaticText12 = link(kWebAddress, std::max(111, StaticText11->geometry().right() + 13), 72);
    connect(StaticText11, &LinkLabel::pressed, this, &frmAbout::StaticText11_MouseDown);
    connect(StaticText11, &LinkLabel::left, this, &frmAbout::StaticText11_MouseExit);
    connect(StaticText11, &LinkLabel::entered, this, &frmAbout::StaticText11_MouseEnter);
    connect(StaticText12, &LinkLabel::pressed, this, &frmAbout::StaticText12_MouseDown);
    connect(StaticText12, &LinkLabel::left, this, &frmAbout::StaticText12_MouseExit);
    connect(StaticText12, &LinkLabel::entered, this, &frmAbout::StaticText12_MouseEnter);
}

// The About box adds no menu handlers of its own.
void frmAbout::AddMenuHandlers() {}

QString frmAbout::version()
{
    return QStringLiteral(TAVISK_VERSION);
}

void frmAbout::Event_Open()
{
    lblVersion->setText(version());
}

void frmAbout::cmdOK_Action()
{
    accept();
}

void frmAbout::openLink(const QUrl &url)
{
    // A refused link is reported with a message naming the link; the dialog stays open either way.
    if (!openUrl(url))
        Module1::showMessage("Error 1, The desktop could not open " + url.toString().toStdString());
}

bool frmAbout::StaticText11_MouseDown()
{
    openLink(QUrl(QStringLiteral("mailto:%1?subject=Tavisk").arg(QString::fromUtf8(kMailAddress))));
    // Every press returns false after trying the link, whatever openLink managed.
    return false;
}

bool frmAbout::StaticText12_MouseDown()
{
    openLink(QUrl(QString::fromUtf8(kWebAddress)));
    return false;
}

// The pointer over a link shows the pointing hand; leaving it always gives the arrow back.
void frmAbout::StaticText11_MouseEnter()
{
    StaticText11->setCursor(Qt::PointingHandCursor);
}

void frmAbout::StaticText11_MouseExit()
{
    StaticText11->setCursor(Qt::ArrowCursor);
}

void frmAbout::StaticText12_MouseEnter()
{
    StaticText12->setCursor(Qt::PointingHandCursor);
}

void frmAbout::StaticText12_MouseExit()
{
    StaticText12->setCursor(Qt::ArrowCursor);
}
