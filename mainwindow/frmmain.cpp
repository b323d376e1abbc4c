#include "mainwindow/frmmain.h"

#include "appshell/about.h"
#include "appshell/app.h"
#include "appshell/dialoglook.h"
#include "appshell/longoperation.h"
#include "appshell/mainmenu.h"
#include "appshell/menutable.h"
#include "appshell/preferences.h"
#include "appshell/windowplace.h"
#include "engine/engine.h"
#include "mainwindow/dragdropview.h"
#include "mainwindow/splitterbar.h"
#include "mainwindow/state.h"
#include "seriallink/linkstate.h"
#include "seriallink/seriallink.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace
{
QPointer<frmMain> s_main;

// The options kept in the preferences: each item, found through its menu, and its key.
struct StoredOption {
    const char *menu;
    const char *item;
    const QString &key;
};
const StoredOption kStoredOptions[] = {
    {"OptionsMenu", "OptionsDeleteLockedFiles", XMLPreferences::Key::DeleteLocked},
    {"OptionsMenu", "OptionsDeleteNonEmptyDirectories", XMLPreferences::Key::DeleteNonEmptyDirectories},
    {"OptionsMenu", "OptionsPadDiscImages", XMLPreferences::Key::PadDiscImages},
    {"OptionsMenu", "OptionsPlayWave", XMLPreferences::Key::PlayWave},
    {"OptionsMenu", "OptionsAutoLoad", XMLPreferences::Key::AutoLoad},
    {"QuorrelMenu", "QuorrelCheckBeforeTransfer", XMLPreferences::Key::CheckBeforeTransfer},
};
} // namespace

frmMain *frmMain::instance()
{
    if (!s_main)
        new frmMain;
    return s_main;
}

frmMain *frmMain::existing()
{
    return s_main;
}

frmMain::frmMain() : QMainWindow(nullptr, Qt::Window), FileList(10001)
{
    s_main = this;
    setObjectName("frmMain");
    Layout();
    CreateControls();
    AddMenuHandlers();
    // The engine's status line and title reach the window through the application object.
    if (App *app = App::instance())
        app->setMainWindow(this);
    Event_Open();
}

frmMain::~frmMain()
{
    if (App *app = App::instance(); app && app->mainWindow() == this)
        app->setMainWindow(nullptr);
}

void frmMain::Layout()
{
    m_menuBar = frmMainMenu::instance();
    setMenuBar(m_menuBar);
    setWindowTitle(QStringLiteral("Tavisk"));
    DialogLook::setTitleButtons(*this, DialogLook::TitleButtons::CloseAndMinimise);
    resize(800, 600);
    // Qt keeps the window at least 400 wide; Event_Resized puts back any narrower size set by code.
    setMinimumSize(kMinWindowWidth, 64);
    setMaximumSize(32000, 32000);
    setCentralWidget(new QWidget(this));
}

void frmMain::CreateControls()
{
    QWidget *face = centralWidget();

    tvwDB = new DragDropView(
        face, [this](QMimeData *drag, int row) { return tvwDB_DragRow(drag, row); },
        [this](const QMimeData *item, int action) { tvwDB_DropObject(item, action); });
    tvwDB->setObjectName("tvwDB");
    tvwDB->setGeometry(0, 0, 200, 580);
    tvwDB->setColumnCount(1);
    tvwDB->setHeaderHidden(true);
    tvwDB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvwDB->setDragEnabled(true);
    tvwDB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tvwDB->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvwDB, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
        tvwDB_CellClick(treeRow(item), column, 0, 0);
        refreshMenuEnabling();
    });
    connect(tvwDB, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { tvwDB_ExpandRow(treeRow(item)); });
    connect(tvwDB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { tvwDB_MouseDown(p.x(), p.y()); });
    tvwDB_Open();

    lvwDB = new DragDropView(
        face, [this](QMimeData *drag, int row) { return lvwDB_DragRow(drag, row); },
        [this](const QMimeData *item, int action) { lvwDB_DropObject(item, action); });
    lvwDB->setObjectName("lvwDB");
    lvwDB->setGeometry(206, 0, 594, 580);
    lvwDB->setColumnCount(7);
    lvwDB->setRootIsDecorated(false);
    lvwDB->setItemsExpandable(false);
    lvwDB->setUniformRowHeights(true);
    lvwDB->setAllColumnsShowFocus(true);
    lvwDB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwDB->setDragEnabled(true);
    lvwDB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvwDB->setContextMenuPolicy(Qt::CustomContextMenu);
    lvwDB->header()->setSectionsMovable(false);
    connect(lvwDB, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
        lvwDB_CellClick(lvwDB->indexOfTopLevelItem(item), column, 0, 0);
        refreshMenuEnabling();
    });
    connect(lvwDB, &QTreeWidget::itemDoubleClicked, this, [this] { lvwDB_DoubleClick(); });
    connect(lvwDB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { lvwDB_MouseDown(p.x(), p.y()); });
    lvwDB_Open();

    StatusBox = new QGroupBox(face);
    StatusBox->setObjectName("StatusBox");
    StatusBox->setFlat(true);
    StatusBox->setGeometry(0, 580, 784, kStatusHeight);

    MsgText = new QLabel(QStringLiteral("Untitled"), StatusBox);
    MsgText->setObjectName("MsgText");
    MsgText->setGeometry(20, 0, 745, kStatusHeight);
    MsgText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    tmrRefresh = new QTimer(this);
    tmrRefresh->setObjectName("tmrRefresh");
    tmrRefresh->setInterval(100);
    connect(tmrRefresh, &QTimer::timeout, this, &frmMain::tmrRefresh_Action);

    // The serial link owns the port control and its receive time-out timer; the window shows them as its own.
    m_serialLink = new SerialLink(this);
    Serial1 = m_serialLink->Serial1;

    Rectangle1 = new SplitterBar(face);
    Rectangle1->setObjectName("Rectangle1");
    Rectangle1->setGeometry(200, 0, kSplitterWidth, 580);
    connect(Rectangle1, &SplitterBar::mouseDrag, this, &frmMain::Rectangle1_MouseDrag);
    connect(Rectangle1, &SplitterBar::mouseDown, this, &frmMain::Rectangle1_MouseDown);
    Rectangle1_Open();

    Timer4 = m_serialLink->Timer4;
}

QMenu *frmMain::DirectoryMenu() const
{
    return m_menuBar->menu(QStringLiteral("DirectoryMenu"));
}

QMenu *frmMain::FileMenu() const
{
    return m_menuBar->menu(QStringLiteral("FileMenu"));
}

void frmMain::AddMenuHandlers()
{
    struct Binding {
        const char *name;
        bool (frmMain::*handler)();
    };
#define TAVISK_BIND_NONE(...)
#define TAVISK_BIND_ITEM(parent, name, text, shortcut, rule) Binding{#name, &frmMain::name##_Action},
    static const Binding bindings[] = {TAVISK_MAIN_MENU(TAVISK_BIND_NONE, TAVISK_BIND_NONE, TAVISK_BIND_NONE,
                                                        TAVISK_BIND_ITEM, TAVISK_BIND_ITEM,
                                                        TAVISK_BIND_ITEM)};
#undef TAVISK_BIND_NONE
#undef TAVISK_BIND_ITEM
    for (const Binding &binding : bindings) {
        QAction *item = m_menuBar->item(QString::fromLatin1(binding.name));
        const bool quits = MainMenu::find(binding.name)->kind == MainMenu::Kind::Quit;
        const bool usable = MainMenu::usableDuringOperation(binding.name);
        connect(item, &QAction::triggered, this, [this, handler = binding.handler, quits, usable] {
            // However the item was reached, nothing starts inside a long operation that it could disturb.
            if (!usable && LongOperation::running())
                return;
            // A handler that answers true has claimed the command; otherwise the quit item quits,
            // always through closing this window so the save offer and the preferences are never skipped.
            if (!(this->*handler)() && quits)
                close();
        });
    }
}

void frmMain::Event_Open()
{
    XMLPreferences::InitPrefFile(XMLPreferences::kPrefFileName);
    XMLPreferences::WritePrefFile();
    WindowPlace::restore(*this, QStringLiteral("Main"), XMLPreferences::kMainSize);
    show();
    Module1::Init();
    const BlankDisc::Geometry &disc = BlankDisc::startupDisc();
    Module1::gsRoot = disc.rootName;
    Module3::NewDisc(disc.tracks, disc.heads, disc.sectorsPerTrack);
    RebuildTree();
    Module1::gSerialPort = 0;
    m_serialLink->configurePort();
    loadOptionMarks();
}

void frmMain::loadOptionMarks()
{
    for (const StoredOption &option : kStoredOptions)
        if (QAction *item =
                m_menuBar->Child(QString::fromLatin1(option.menu), QString::fromLatin1(option.item)))
            item->setChecked(XMLPreferences::GetPrefBoolean(option.key, XMLPreferences::kOptionDefault));
    // The line speed is not stored: 19200 carries the mark at every start.
    if (QAction *speed = m_menuBar->Child("QuorrelMenu", "QuorrelSerialPort", "SerialPort19200"))
        speed->setChecked(true);
}

void frmMain::storeOptionMarks()
{
    for (const StoredOption &option : kStoredOptions)
        if (QAction *item =
                m_menuBar->Child(QString::fromLatin1(option.menu), QString::fromLatin1(option.item)))
            XMLPreferences::SetPrefBoolean(option.key, item->isChecked());
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Event_Resized();
}

void frmMain::Event_Resized()
{
    if (width() < kMinWindowWidth)
        resize(kMinWindowWidth, height());
    SizeControls(Rectangle1->x());
}

void frmMain::SizeControls(int32_t x)
{
    if (x < kMinTreeWidth)
        return;
    const int w = centralWidget()->width();
    const int h = centralWidget()->height();
    // Keep some of the list visible: the bar never goes past the point where the list would vanish.
    x = std::min(x, std::max(kMinTreeWidth, w - kSplitterWidth - kMinListWidth));
    tvwDB->setGeometry(0, 0, x, h - kStatusHeight);
    const int oldListWidth = lvwDB->width();
    lvwDB->setGeometry(x + kSplitterWidth, 0, w - (x + kSplitterWidth), h - kStatusHeight);
    // The list has no horizontal scroll bar: its columns keep their shares of its width.
    if (oldListWidth > 0 && lvwDB->width() != oldListWidth)
        for (int column = 0; column < lvwDB->columnCount(); ++column)
            lvwDB->setColumnWidth(column, lvwDB->columnWidth(column) * lvwDB->width() / oldListWidth);
    Rectangle1->setGeometry(x, 0, kSplitterWidth, h - kStatusHeight);
    StatusBox->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    MsgText->setGeometry(MsgText->x(), MsgText->y(), w - 40, MsgText->height());
}

void frmMain::Rectangle1_Open()
{
    Rectangle1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Rectangle1->setLineWidth(2);
    Rectangle1->setBackgroundRole(QPalette::Button);
    Rectangle1->setAutoFillBackground(true);
}

bool frmMain::Rectangle1_MouseDown(int32_t x, int32_t /*y*/)
{
    Module1::gX = x;
    return true;
}

void frmMain::Rectangle1_MouseDrag(int32_t x, int32_t /*y*/)
{
    SizeControls(Rectangle1->x() + (x - Module1::gX));
}

bool frmMain::Event_CancelClose(bool /*appQuitting*/)
{
    // Only a save that was asked for and then cancelled or failed keeps the window open. After No
    // the changes stay marked unsaved, so the close handler is told the question was asked.
    m_closeOffered = false;
    if (!Module1::gDirty)
        return false;
    m_closeOffered = QuerySaveChanges();
    return !m_closeOffered;
}

void frmMain::Event_Close()
{
    if (Module1::gDirty && !m_closeOffered)
        QuerySaveChanges();
    // Tells the program on the BBC to stop, and closes the port, while the link holds it open.
    m_serialLink->quitCompanion();
    WindowPlace::store(*this, QStringLiteral("Main"));
    storeOptionMarks();
    XMLPreferences::WritePrefFile();
    QCoreApplication::quit();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Closing ends the program; only a save the user asked for and did not get keeps it open.
    // The work runs once however often Qt asks. A close during a long operation aborts the operation
    // and comes back once it has ended, so the program never quits under a running wait.
    const QPointer<frmMain> self(this);
    if (!m_closed && LongOperation::deferClose([self] {
            if (self)
                self->close();
        })) {
        event->ignore();
        return;
    }
    if (!m_closed) {
        if (Event_CancelClose(false)) {
            event->ignore();
            return;
        }
        m_closed = true;
        Event_Close();
    }
    event->accept();
}

bool frmMain::FileQuit_Action()
{
    return false;
}

bool frmMain::HelpAboutTavisk_Action()
{
    frmAbout::instance()->exec();
    return false;
}

void frmMain::refreshMenuEnabling()
{
    if (App *app = App::instance())
        app->Event_EnableMenuItems();
}

void frmMain::setStatusText(const QString &text)
{
    MsgText->setText(text);
}

int frmMain::selectedFileRow() const
{
    return Module1::mSelectedItem;
}

int frmMain::fileListCount() const
{
    return lvwDB->topLevelItemCount();
}

QString frmMain::fileListCell(int row, int column) const
{
    const QTreeWidgetItem *item = lvwDB->topLevelItem(row);
    return item ? item->text(column) : QString();
}

void frmMain::openDocument(const QString &path)
{
    // The desktop's document replaces the image like File > Open does, so unsaved changes are offered first.
    if (Module1::gDirty && !QuerySaveChanges())
        return;
    OpenDisc(std::filesystem::path(QFile::encodeName(path).toStdString()));
}
