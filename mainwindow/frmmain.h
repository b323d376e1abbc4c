#pragma once
// frmMain: the main window: directory tree, splitter, file list and status line, and every menu command.

#include "appshell/mainwindowlink.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QFile;
class QGroupBox;
class QLabel;
class QMenu;
class QMimeData;
class QSerialPort;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class frmMainMenu;
class frmProgress;
class SerialLink;
class SplitterBar;

class frmMain : public QMainWindow, public MainWindowLink
{
    Q_OBJECT
public:
    // The one main window, created (and opened) on the first call.
    static frmMain *instance();
    // The main window if it exists, without creating it.
    static frmMain *existing();
    ~frmMain() override;

    void Layout();
    void CreateControls();

    // Control events.
    bool tvwDB_CellClick(int32_t row, int32_t column, int32_t x, int32_t y);
    void tvwDB_ExpandRow(int32_t row);
    void tvwDB_Open();
    bool tvwDB_DragRow(QMimeData *drag, int32_t row);
    bool tvwDB_MouseDown(int32_t x, int32_t y);
    bool tvwDB_CellKeyDown(int32_t row, int32_t column, const QString &key);
    void tvwDB_CellAction(int32_t row, int32_t column);
    void tvwDB_DropObject(const QMimeData *item, int32_t action);
    void tvwDB_MouseMove(int32_t x, int32_t y);
    void tvwDB_MouseUp(int32_t x, int32_t y);
    bool lvwDB_CellClick(int32_t row, int32_t column, int32_t x, int32_t y);
    void lvwDB_CellAction(int32_t row, int32_t column);
    bool lvwDB_CellKeyDown(int32_t row, int32_t column, const QString &key);
    bool lvwDB_DragRow(QMimeData *drag, int32_t row);
    void lvwDB_DropObject(const QMimeData *item, int32_t action);
    void lvwDB_Open();
    void lvwDB_DoubleClick();
    bool lvwDB_MouseDown(int32_t x, int32_t y);
    void tmrRefresh_Action();
    void Serial1_DataAvailable();
    void Rectangle1_MouseDrag(int32_t x, int32_t y);
    bool Rectangle1_MouseDown(int32_t x, int32_t y);
    void Rectangle1_Open();
    void Timer4_Action();

    // Menu entries by name, from the window's menu bar.
    QMenu *DirectoryMenu() const;
    QMenu *FileMenu() const;

    void AddMenuHandlers();

    void Event_Open();
    void Event_Resized();
    void Event_Close();
    bool Event_CancelClose(bool appQuitting);

    // Menu handlers: each runs its command and answers false.
    bool DiscOpenDiscImage_Action();
    bool FileViewAsHex_Action();
    bool FileViewAsBasic_Action();
    bool DiscViewFreeSpaceMap_Action();
    bool FileViewAsText_Action();
    bool FileDisassembleFile_Action();
    bool DiscCompactDisc_Action();
    bool DiscSetBootOptions_Action();
    bool DiscSaveDiscImageAs_Action();
    bool FileSelectAll_Action();
    bool FileDeleteFile_Action();
    bool OptionsDeleteLockedFiles_Action();
    bool FileRenameFile_Action();
    bool FileExportFile_Action();
    bool QuorrelCheckBeforeTransfer_Action();
    bool QuorrelSendBasicProgram_Action();
    bool DirectoryDeleteDirectory_Action();
    bool DirectoryExportDirectory_Action();
    bool DirectoryNewDirectory_Action();
    bool DirectoryRenameDirectory_Action();
    bool DirectorySetTitle_Action();
    bool DirectoryViewAsCAT_Action();
    bool DirectoryViewAsCATALL_Action();
    bool DirectoryViewAsEX_Action();
    bool DirectoryViewAsEXALL_Action();
    bool FileQuit_Action();
    bool FileSetFileAddresses_Action();
    bool FileSetFileAttributes_Action();
    bool FileViewAsCAT_Action();
    bool FileViewAsCATALL_Action();
    bool FileViewAsEX_Action();
    bool FileViewAsEXALL_Action();
    bool HelpAboutTavisk_Action();
    bool NewDiscImage16MBHardDisc_Action();
    bool NewDiscImage1MBHardDisc_Action();
    bool NewDiscImage2MBHardDisc_Action();
    bool NewDiscImage32MBHardDisc_Action();
    bool NewDiscImage4MBHardDisc_Action();
    bool NewDiscImage64MBHardDisc_Action();
    bool NewDiscImage8MBHardDisc_Action();
    bool NewDiscImageTrackDSD640Kadl_Action();
    bool NewDiscImageTrackSSD320Kadf_Action();
    bool OptionsDeleteNonEmptyDirectories_Action();
    bool OptionsPadDiscImages_Action();
    bool ReceiveDataImageDrive0_Action();
    bool ReceiveDataImageDrive1_Action();
    bool ReceiveDataImageDrive4_Action();
    bool ReceiveDataImageDrive5_Action();
    bool ReceiveDiscImageDrive0_Action();
    bool ReceiveDiscImageDrive1_Action();
    bool ReceiveDiscImageDrive4_Action();
    bool ReceiveDiscImageDrive5_Action();
    bool SendDataImageDrive0_Action();
    bool SendDataImageDrive1_Action();
    bool SendDataImageDrive4_Action();
    bool SendDataImageDrive5_Action();
    bool SendDiscImageDrive0_Action();
    bool SendDiscImageDrive1_Action();
    bool SendDiscImageDrive4_Action();
    bool SendDiscImageDrive5_Action();
    bool TraceToFile_Action();
    bool TraceWindow_Action();
    bool NewDiscImageTrackSSD160Kadf_Action();
    bool SerialPortSerialPort_Action();
    bool SerialPort1200_Action();
    bool SerialPort19200_Action();
    bool SerialPort2400_Action();
    bool SerialPort4800_Action();
    bool SerialPort9600_Action();
    bool SerialPortReconnect_Action();
    bool DiscEXALLDrive_Action();
    bool DiscSaveDiscImage_Action();
    bool FileViewAsWordwise_Action();
    bool QuorrelSendFormatProgram_Action();
    bool QuorrelCli_Action();
    bool OptionsAutoLoad_Action();
    bool OptionsPlayWave_Action();

    // The window's methods.
    void GetRootTitles();
    void MakeRootColumns();
    void SizeControls(int32_t x);
    // The save offer; true when the caller may go on (No, or Yes and the save succeeded).
    bool QuerySaveChanges();
    void RebuildTree();
    // Writes the image to file, or to a file chosen in the save dialog; true when it was written.
    bool DiscSave(const std::optional<std::filesystem::path> &file);
    // The drag and export writers answer true when everything was written (a message said what was not).
    bool ListViewDrag(QMimeData *drag);
    void ExportDisc(const std::filesystem::path &folder, int32_t sector);
    bool ExportFiles(const std::filesystem::path &folder, int32_t sector);
    void AuditDirectories(frmProgress *progress, const std::filesystem::path &folder);
    void ShowExAll(int32_t sector, const QString &path);
    void ShowData(const QString &text);
    void ShowHeader(int32_t sector);
    void OpenDisc(const std::filesystem::path &file);

    // The tree row of the directory at sector; none while a collapsed parent hides it.
    QTreeWidgetItem *treeItemOfSector(int32_t sector) const;
    // The tree row of the listed directory (Module1::mSelectedNode), found afresh: rows above it may
    // have been expanded or collapsed. Sets Module1::gSelectedNode to its row, or -1 while it is hidden.
    QTreeWidgetItem *selectedDirectoryItem();
    // Lists the directory at sector and selects its tree row, as a double-click on its list row does.
    // After a rebuild that moved directories, Catalogue::directoryAtPath finds the sector to give here.
    void showDirectory(int32_t sector);

    // MainWindowLink: what the application object asks of the window.
    QWidget *window() override { return this; }
    void setStatusText(const QString &text) override;
    int selectedFileRow() const override;
    int fileListCount() const override;
    QString fileListCell(int row, int column) const override;
    void openDocument(const QString &path) override;

    // Controls.
    QTreeWidget *tvwDB = nullptr;
    QTreeWidget *lvwDB = nullptr;
    QGroupBox *StatusBox = nullptr;
    QLabel *MsgText = nullptr;
    QTimer *tmrRefresh = nullptr;
    QSerialPort *Serial1 = nullptr;
    SplitterBar *Rectangle1 = nullptr;
    QTimer *Timer4 = nullptr;

    // The *EXALL audit's output file while it runs, and the images it found (entries 1 to FileCount).
    std::unique_ptr<QFile> TraceFile;
    std::vector<std::filesystem::path> FileList;
    int32_t FileCount = 0;

    // The layout keeps at least this much of the file list visible right of the splitter.
    static constexpr int kMinListWidth = 100;
    static constexpr int kMinTreeWidth = 200;
    static constexpr int kMinWindowWidth = 400;
    static constexpr int kStatusHeight = 20;
    static constexpr int kSplitterWidth = 6;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    frmMain();
    // Sets the option check marks from the preferences, and stores them back.
    void loadOptionMarks();
    void storeOptionMarks();
    // Runs the menu enabling pass: the selection it reads may have changed.
    void refreshMenuEnabling();
    // Makes the tree's highlight that one row, in view.
    void highlightTreeRow(QTreeWidgetItem *item);
    // Tree rows are counted as shown, from the top, children after their parent.
    int32_t treeRow(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *treeItem(int32_t row) const;

    frmMainMenu *m_menuBar = nullptr;
    SerialLink *m_serialLink = nullptr;
    bool m_closed = false;
    // This close has made the save offer and goes on; the close handler does not ask again.
    bool m_closeOffered = false;
};
