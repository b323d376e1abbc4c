// The property dialogs on their own: constructed, opened, filled and confirmed without exec(),
// their outcome read from the hand-over globals.

#include "engine/engine.h"
#include "mainwindow/frmaddr.h"
#include "mainwindow/frmattr.h"
#include "mainwindow/frmboot.h"
#include "mainwindow/frmtitle.h"
#include "mainwindow/state.h"
#include "tests/support/consistency.h"
#include "tests/support/imagebuilder.h"
#include "tests/support/uirecorder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace
{

using Strings = std::vector<std::string>;

// Whether the dialog closed, and how.
struct Closing {
    // Connects to finished with the dialog as context, so the connection ends with the dialog.
    // This object must stay alive for as long as the dialog can finish.
    explicit Closing(QDialog &dialog)
    {
        QObject::connect(&dialog, &QDialog::finished, &dialog, [this](int result) {
            closed = true;
            accepted = result == QDialog::Accepted;
        });
    }
    bool closed = false;
    bool accepted = false;
};

// --- frmAddr -------------------------------------------------------------------------------------

struct AddressCase {
    const char *name;
    // Lets gtest print a failing case by its name rather than its raw bytes.
    friend void PrintTo(const AddressCase &row, std::ostream *out) { *out << row.name; }
    const char *load;
    const char *exec;
    const char *message; // nullptr when accepted
    // The globals expected after OK. For a refused case they are the start values set in the test.
    const char *loadOut;
    const char *execOut;
};

class AddressDialog : public ::testing::TestWithParam<AddressCase>
{
protected:
    // Collects the messages the dialog shows, so a test reads ui.messages instead of seeing a box.
    TestSupport::UiRecorder ui;
};

TEST_P(AddressDialog, ChecksBothAddressesAndHandsBackTheNormalisedTexts)
{
    const AddressCase &c = GetParam();
    // The globals are seeded before the dialog is built, and Event_Open copies them into the
    // fields.
    Module1::a_load = "00001111";
    Module1::a_exec = "00002222";
    Module1::a_change = false;
    frmAddr dialog;
    const Closing closing(dialog);
    dialog.Event_Open();
    EXPECT_EQ(dialog.txtLoad->text(), "00001111");
    EXPECT_EQ(dialog.txtExec->text(), "00002222");
    dialog.txtLoad->setText(QString::fromUtf8(c.load));
    dialog.txtExec->setText(QString::fromUtf8(c.exec));
    // OK is driven by calling its handler directly, so no event loop or exec() is needed; the
    // outcome is read from Closing and the globals.
    dialog.cmdOK_Action();
    // A refused input shows exactly one message, leaves the dialog open, and leaves a_change and
    // both addresses at their start values.
    if (c.message) {
        EXPECT_EQ(ui.messages, Strings{c.message});
        EXPECT_FALSE(closing.closed);
        EXPECT_FALSE(Module1::a_change);
        EXPECT_EQ(dialog.txtLoad->text(), QString::fromUtf8(c.load)); // fields keep what was typed
    } else {
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_TRUE(closing.accepted);
        EXPECT_TRUE(Module1::a_change);
    }
    EXPECT_EQ(Module1::a_load, c.loadOut);
    EXPECT_EQ(Module1::a_exec, c.execOut);
}

// Accepted texts are padded to eight digits and upper-cased, for example "801f" to "0000801F". The
// load address is checked before the exec address, and length before characters, so
// "BothLengthsWrong" and "LengthBeforeCharacters" both get the load-length message.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, AddressDialog,
    ::testing::Values(
        AddressCase{"Padded", "1900", "801f", nullptr, "00001900", "0000801F"},
        AddressCase{"UpperCased", "ffff1900", "0", nullptr, "FFFF1900", "00000000"},
        AddressCase{"EightDigits", "12345678", "ABCDEF01", nullptr, "12345678", "ABCDEF01"},
        AddressCase{"EmptyLoad", "", "1900", "Load Address Is Wrong Length", "00001111", "00002222"},
        AddressCase{"NineCharacterExec", "1900", "123456789", "Exec Address Is Wrong Length", "00001111",
                    "00002222"},
        AddressCase{"BothLengthsWrong", "", "", "Load Address Is Wrong Length", "00001111", "00002222"},
        AddressCase{"LeadingSpace", " 1900", "0", "Load Address Contains Illegal Characters", "00001111",
                    "00002222"},
        AddressCase{"HexPrefix", "0x1900", "0", "Load Address Contains Illegal Characters", "00001111",
                    "00002222"},
        AddressCase{"LengthBeforeCharacters", "123456789", "XYZ", "Load Address Is Wrong Length", "00001111",
                    "00002222"},
        AddressCase{"IllegalExec", "1900", "80 1F", "Exec Address Contains Illegal Characters", "00001111",
                    "00002222"},
        AddressCase{"NotLatin", "\xC3\x9F", "0", "Load Address Contains Illegal Characters", "00001111",
                    "00002222"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Dialogs, AddressCancelHandsBackNoChangeAndKeepsTheAddresses)
{
    Module1::a_load = "00001900";
    Module1::a_exec = "0000801F";
    // a_change starts true, so the expectation below shows that Cancel clears it rather than
    // leaving it alone.
    Module1::a_change = true;
    frmAddr dialog;
    const Closing closing(dialog);
    dialog.Event_Open();
    // Text typed before Cancel must not reach a_load.
    dialog.txtLoad->setText("8000");
    // Cancel goes through a real button click, unlike OK above, and must still finish the dialog
    // as rejected.
    dialog.cmdCancel->click();
    EXPECT_TRUE(closing.closed);
    EXPECT_FALSE(closing.accepted);
    EXPECT_FALSE(Module1::a_change);
    EXPECT_EQ(Module1::a_load, "00001900");
}

TEST(Dialogs, AddressDialogIsSharedWhileOpen)
{
    // While an instance exists, instance() keeps returning the same pointer.
    frmAddr *first = frmAddr::instance();
    EXPECT_EQ(frmAddr::instance(), first);
    EXPECT_EQ(first->windowTitle(), "Set File Addresses");
    EXPECT_EQ(first->cmdOK->text(), "Ok");
    delete first;
    // After the shared dialog is deleted, instance() must build a new one rather than hand back
    // the deleted pointer.
    frmAddr *second = frmAddr::instance();
    EXPECT_NE(second, nullptr);
    delete second;
}

// --- frmAttr -------------------------------------------------------------------------------------

TEST(Dialogs, AttributesAllClearedHandBackThreeFalseValues)
{
    // The check boxes open on these three values, and the test then clears two of them to cover an
    // all-false result.
    Module1::a_read = true;
    Module1::a_write = true;
    Module1::a_locked = false;
    Module1::a_change = false;
    frmAttr dialog;
    const Closing closing(dialog);
    dialog.Event_Open();
    EXPECT_TRUE(dialog.chkRead->isChecked());
    EXPECT_TRUE(dialog.chkWrite->isChecked());
    EXPECT_FALSE(dialog.chkLocked->isChecked());
    dialog.chkRead->setChecked(false);
    dialog.chkWrite->setChecked(false);
    dialog.cmdOK_Action();
    EXPECT_TRUE(closing.accepted);
    EXPECT_FALSE(Module1::a_read);
    EXPECT_FALSE(Module1::a_write);
    EXPECT_FALSE(Module1::a_locked);
    // OK sets a_change even though every value handed back is false.
    EXPECT_TRUE(Module1::a_change);
}

TEST(Dialogs, AttributesCancelKeepsTheGlobals)
{
    Module1::a_read = true;
    Module1::a_write = false;
    Module1::a_locked = true;
    Module1::a_change = true;
    frmAttr dialog;
    dialog.Event_Open();
    // A box changed before Cancel must not reach the globals, and Cancel sets a_change to false.
    dialog.chkWrite->setChecked(true);
    dialog.cmdCancel_Action();
    EXPECT_FALSE(Module1::a_change);
    EXPECT_TRUE(Module1::a_read);
    EXPECT_FALSE(Module1::a_write);
    EXPECT_TRUE(Module1::a_locked);
}

// --- frmBoot -------------------------------------------------------------------------------------

struct BootCase {
    const char *name;
    friend void PrintTo(const BootCase &row, std::ostream *out) { *out << row.name; }
    // The byte placed at 0x1FD before the dialog opens, the text of the option the dialog should
    // show, and the byte OK should leave there.
    uint8_t stored;
    const char *selected;
    uint8_t written;
};

class BootDialog : public ::testing::TestWithParam<BootCase>
{
};

TEST_P(BootDialog, OpensOnTheLowTwoBitsAndWritesTheWholeByte)
{
    // An empty image is built so the boot byte and its check byte sit in a known sector.
    ASSERT_TRUE(TestSupport::buildImage(""));
    Module1::putByte(0x1FD, GetParam().stored);
    frmBoot dialog;
    dialog.Event_Open();
    QString selected;
    // The texts of all checked options are joined, so exactly one checked option gives its own
    // name, and any second one would show up in the result.
    for (const QRadioButton *option : {dialog.optOff, dialog.optLoad, dialog.optRun, dialog.optExec})
        if (option->isChecked())
            selected += option->text();
    EXPECT_EQ(selected, GetParam().selected);
    dialog.cmdOK_Action();
    EXPECT_EQ(Module1::GetByte(0x1FD, 0xFF), GetParam().written);
    // After OK, the byte at 0x1FF must again match the check byte computed over the sector
    // starting at 0x100.
    EXPECT_EQ(Module1::GetByte(0x1FF, 0xFF), FreeSpace::checkByte(Module1::DiscImg.data() + 0x100));
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

// Only the low two bits pick the option, and OK writes just those bits back: 0x05 opens on Load
// and is written as 1, and 0xFF opens on Exec and is written as 3.
INSTANTIATE_TEST_SUITE_P(Dialogs, BootDialog,
                         ::testing::Values(BootCase{"Off", 0, "Off", 0}, BootCase{"Load", 1, "Load", 1},
                                           BootCase{"Run", 2, "Run", 2}, BootCase{"Exec", 3, "Exec", 3},
                                           BootCase{"HighBitsDropped", 0x05, "Load", 1},
                                           BootCase{"AllBitsSet", 0xFF, "Exec", 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Dialogs, BootCancelLeavesTheMapAlone)
{
    ASSERT_TRUE(TestSupport::buildImage(""));
    // The first 0x200 bytes, the two sectors that hold the boot byte and its check byte, are kept
    // for comparison after Cancel.
    const std::vector<uint8_t> map(Module1::DiscImg.begin(), Module1::DiscImg.begin() + 0x200);
    frmBoot dialog;
    dialog.Event_Open();
    dialog.optExec->setChecked(true);
    dialog.cmdCancel_Action();
    EXPECT_EQ(std::vector<uint8_t>(Module1::DiscImg.begin(), Module1::DiscImg.begin() + 0x200), map);
    EXPECT_FALSE(Module1::gDirty);
}

// --- frmTitle ------------------------------------------------------------------------------------

TEST(Dialogs, TitleOpensOnTheListedDirectorysTitleWithTheCursorAtItsEnd)
{
    TestSupport::UiRecorder ui;
    ASSERT_TRUE(TestSupport::buildImage("$.GAMES/"));
    // The title dialog works on the directory in Module1::mSelectedNode, so the selection is set
    // before the dialog opens.
    Module1::mSelectedNode = TestSupport::directorySector("$.GAMES");
    Module2::SetTitle(Module1::mSelectedNode, "Games");
    frmTitle dialog;
    const Closing closing(dialog);
    dialog.Event_Open();
    EXPECT_EQ(dialog.txtTitle->text(), "Games");
    // The cursor sits at the end of the title, which is 5 for "Games".
    EXPECT_EQ(dialog.txtTitle->cursorPosition(), 5);
    dialog.txtTitle->setText("Arcade");
    dialog.cmdOK_Action();
    EXPECT_TRUE(closing.accepted);
    EXPECT_EQ(Module2::GetTitle(Module1::mSelectedNode), "Arcade");
    // Only the selected directory's title changes; the root keeps "$".
    EXPECT_EQ(Module2::GetTitle(2), "$");
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
