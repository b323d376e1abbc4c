#pragma once
// View windows over an image built by the engine, with preferences in a temporary folder, the
// engine's messages recorded, events really run, and every modal dialog replaced.

#include "appshell/hostdialogs.h"
#include "appshell/preferences.h"
#include "engine/catalogue.h"
#include "engine/image.h"
#include "tests/support/imagebuilder.h"
#include "tests/support/uirecorder.h"
#include "viewers/frmfind.h"
#include "viewers/frmview.h"
#include "viewers/printing.h"
#include "viewers/viewstate.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefFolder.isValid());
        XMLPreferences::setPrefFolder(m_prefFolder.path());
        XMLPreferences::InitPrefFile(XMLPreferences::kPrefFileName);
        Module1::ui.doEvents = [] { QCoreApplication::processEvents(); };
        frmFind::showModal = [this](frmFind &dialog) {
            ++findDialogs;
            if (findAnswer)
                findAnswer(dialog);
            else
                dialog.cmdCancel_Action();
        };
        HostDialogs::chooser = [this](const HostDialogs::Request &request) {
            offeredNames << request.defaultPath;
            return saveTarget.isEmpty()
                       ? std::nullopt
                       : std::optional<std::filesystem::path>(HostDialogs::toPath(saveTarget));
        };
        Module1::gStr.clear();
        Module1::gDoFind = false;
    }
    void TearDown() override
    {
        closeAllViews();
        frmFind::showModal = m_savedFind;
        HostDialogs::chooser = nullptr;
        ViewPrinting::pageSetupDialog = m_savedPageSetup;
        ViewPrinting::printDialog = m_savedPrint;
        XMLPreferences::setPrefFolder(QString());
    }

    // The cells of the file list's row for the entry at path, as the main window shows them.
    static ViewSelection row(const std::string &path)
    {
        const auto place = TestSupport::findEntry(path);
        EXPECT_TRUE(place.has_value()) << path;
        ViewSelection cells;
        if (!place)
            return cells;
        const int64_t entry = place->offset;
        cells.name = QString::fromLatin1(Module2::GetName(place->dirSector, place->slot));
        cells.attributes = QString::fromLatin1(Module4::FileAttr(entry));
        const bool directory = Catalogue::hasAttribute(entry, Catalogue::kDirectory);
        cells.load = QString::fromLatin1(directory ? Module3::Get3Hex(entry + Catalogue::kStart)
                                                   : Module3::Get4Hex(entry + Catalogue::kLoad));
        if (!directory) {
            cells.exec = QString::fromLatin1(Module3::Get4Hex(entry + Catalogue::kExec));
            cells.length = QString::fromLatin1(Module3::Get4Hex(entry + Catalogue::kLength));
            cells.sector = QString::fromLatin1(Module3::Get3Hex(entry + Catalogue::kStart));
        }
        cells.listedDirectory = place->dirSector;
        return cells;
    }
    // Replaces the contents of the file at path, whose length must be the bytes' length.
    static void putContents(const std::string &path, const std::vector<uint8_t> &bytes)
    {
        const auto place = TestSupport::findEntry(path);
        ASSERT_TRUE(place.has_value()) << path;
        const int64_t start = Module1::readLE(place->offset + Catalogue::kStart, 3) * Module1::kSectorSize;
        for (size_t i = 0; i < bytes.size(); ++i)
            Module1::putByte(start + static_cast<int64_t>(i), bytes[i]);
    }
    // An image holding one file $.F with these bytes and these addresses.
    static void imageWithFile(const std::vector<uint8_t> &bytes, const std::string &load = "1900",
                              const std::string &exec = "8023")
    {
        ASSERT_TRUE(TestSupport::buildImage("$.F " + load + " " + exec + " " + hexLength(bytes.size())));
        putContents("$.F", bytes);
    }
    static std::string hexLength(size_t n)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%zX", n);
        return text;
    }

    // A view window as a view command opens it: shown, then built.
    frmView *build(int32_t mode, const ViewSelection &selection)
    {
        auto *view = new frmView;
        view->Tag = mode;
        view->Selection = selection;
        view->show();
        view->Show_File();
        return view;
    }
    // Deletes every view window (their menus are top-level widgets too, so gather the views first).
    static void closeAllViews()
    {
        QList<QPointer<frmView>> views;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *view = qobject_cast<frmView *>(window))
                views << view;
        for (const QPointer<frmView> &view : views)
            delete view.data();
    }
    static QString text(const frmView *view) { return view->rtbView->toPlainText(); }

    TestSupport::UiRecorder ui;
    // What the Find dialog does when shown; Cancel when unset.
    std::function<void(frmFind &)> findAnswer;
    int findDialogs = 0;
    // What the save dialog answers (cancelled when empty), and the default names it was offered.
    QString saveTarget;
    QStringList offeredNames;

    // Confirms the Find dialog with this text.
    static std::function<void(frmFind &)> typeAndOK(const QString &text)
    {
        return [text](frmFind &dialog) {
            dialog.txtFind->setText(text);
            dialog.cmdOK_Action();
        };
    }

    QTemporaryDir m_prefFolder;

private:
    std::function<void(frmFind &)> m_savedFind = frmFind::showModal;
    std::function<bool(QPrinter &, QWidget *)> m_savedPageSetup = ViewPrinting::pageSetupDialog;
    std::function<bool(QPrinter &, QWidget *)> m_savedPrint = ViewPrinting::printDialog;
};
