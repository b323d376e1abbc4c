/*
 * Runs the XML preferences store against real files in a temporary folder, which each test points
 * the store at before that folder exists. `InitPrefFile` binds the store. Typed getters and
 * setters then work in memory, and only `WritePrefFile` puts values on disk, where the tests read
 * back the exact bytes. `restart()` drops both the in-memory values and the bound file, as a new
 * process would, so only what was written survives it. Every message the store shows is captured
 * through the `showMessage` hook and compared whole. A get, set or write before binding reports
 * the "call InitPrefFile" message.
 */
#include "appshell/preferences.h"

#include "engine/image.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace XMLPreferences;

namespace
{

// Reported when binding yields no file: the name would leave the folder, or the folder cannot be
// created.
const QString kMsgA =
    QStringLiteral("Error Creating Preferences File!!!\n\nThe FolderItem was NIL! <InitPrefFile>");
// Reported once when an existing file cannot be used. The file is then kept aside and replaced.
const QString kMsgB = QStringLiteral(
    "Error Parsing the Preference File!!\n\nThe FolderItem used may not be the correct type of file!");
// Reported by each get, set or write on a store that was never bound.
const QString kMsgC = QStringLiteral("Error Creating Preferences File!!!\n\nYou must call InitPrefFile() to "
                                     "initialize the preferences first!");
// Reported when writing fails on a bound store, for example because its folder was removed.
const QString kMsgD = QStringLiteral(
    "Error Creating Preferences File!!!\n\nYou must call InitPrefFile to initialize the preferences first!");
// Reported when a key is read or set as a type other than the one it already holds. The key's name
// is appended to the fixed text.
QString msgE(const QString &key)
{
    return QStringLiteral("Preferences Error!\n\nThis Key does not match the assigned Type!\nKey: ") + key;
}

// The exact bytes of a file holding no keys. It is written on the first start and whenever an
// unusable file is replaced.
const QByteArray kEmptyFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE xmldict PUBLIC \"-//Hallowick//DTD XMLDICT 1.1//EN\" "
                              "\"https://tavisk.example.org/DTDs/XMLDictionary-1.1.dtd\">\n"
                              "<xmldict version=\"1.1\">\n</xmldict>\n";

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT here returns from this helper only, not from the test that calls it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each test starts with an unbound store over a preferences folder (not yet created) in a temporary
// folder, and records the store's messages.
class Preferences : public ::testing::Test
{
protected:
    // The folder is set before the restart so that binding happens under it. The hook is installed
    // last so that every later store message lands in `m_messages`.
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_folder = m_tmp.filePath(QStringLiteral("config"));
        setPrefFolder(m_folder);
        restart();
        showMessage = [this](const QString &text) { m_messages.push_back(text); };
    }
    // An empty folder puts back the default location, as the last folder test shows, and the
    // message hook goes back to its default.
    void TearDown() override
    {
        restart();
        setPrefFolder(QString());
        showMessage = showThroughMessageHook;
    }
    // What a new process sees: nothing in memory, only the file.
    void restart()
    {
        // Both halves are cleared. With only `prefs` cleared, the store would still count as bound
        // to the old file.
        prefs.reset();
        prefFile = QFileInfo();
    }
    // With the suffix ".bad", this gives the path of the aside copy next to the preferences file.
    QString prefPath(const QString &suffix = QString()) const
    {
        return m_folder + QStringLiteral("/Tavisk.pref") + suffix;
    }
    // The main window's opening: bind the store and write the file back at once.
    void openMainWindow()
    {
        // Writing straight after binding is what creates the file on a first start.
        InitPrefFile(kPrefFileName);
        WritePrefFile();
    }

    QTemporaryDir m_tmp;
    QString m_folder;
    std::vector<QString> m_messages;
};

// No file exists yet, so the getters return the defaults passed in: 800 by 600 from `kMainSize`,
// and true for each option.
TEST_F(Preferences, FirstStartCreatesTheFileAndEveryOwnerReadsItsDefaults)
{
    openMainWindow();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(readFile(prefPath()), kEmptyFile);

    EXPECT_EQ(GetPrefInteger(Key::MainWidth, kMainSize.width()), 800);
    EXPECT_EQ(GetPrefInteger(Key::MainHeight, kMainSize.height()), 600);
    for (const QString &key : {Key::DeleteLocked, Key::DeleteNonEmptyDirectories, Key::PadDiscImages,
                               Key::PlayWave, Key::AutoLoad, Key::CheckBeforeTransfer})
        EXPECT_TRUE(GetPrefBoolean(key, kOptionDefault)) << key.toStdString();
    EXPECT_TRUE(m_messages.empty());
}

// Each key is written as a tab-indented key line followed by its typed value, in the order the
// keys were first set. The string is written as UTF-8 with &, < and > escaped. After the restart,
// AutoLoad was never set, so its default true comes back.
TEST_F(Preferences, PlacesAndOptionsSurviveARestart)
{
    openMainWindow();
    SetPrefInteger(Key::MainLeft, -20);
    SetPrefInteger(Key::MainWidth, 1024);
    SetPrefBoolean(Key::PadDiscImages, false);
    SetPrefString(QStringLiteral("Note"), QStringLiteral("Ærø <&>"));
    WritePrefFile();
    EXPECT_EQ(readFile(prefPath()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!DOCTYPE xmldict PUBLIC \"-//Hallowick//DTD XMLDICT 1.1//EN\" "
                                    "\"https://tavisk.example.org/DTDs/XMLDictionary-1.1.dtd\">\n"
                                    "<xmldict version=\"1.1\">"
                                    "\n\t<key>MainLeft</key>\n\t<integer>-20</integer>"
                                    "\n\t<key>MainWidth</key>\n\t<integer>1024</integer>"
                                    "\n\t<key>PadDiscImages</key>\n\t<false/>"
                                    "\n\t<key>Note</key>\n\t<string>\xc3\x86r\xc3\xb8 &lt;&amp;&gt;</string>"
                                    "\n</xmldict>\n");

    restart();
    openMainWindow();
    EXPECT_EQ(GetPrefInteger(Key::MainLeft, 0), -20);
    EXPECT_EQ(GetPrefInteger(Key::MainWidth, 800), 1024);
    EXPECT_FALSE(GetPrefBoolean(Key::PadDiscImages, true));
    EXPECT_EQ(GetPrefString(QStringLiteral("Note"), QString()), QStringLiteral("Ærø <&>"));
    EXPECT_TRUE(GetPrefBoolean(Key::AutoLoad, true));
    EXPECT_TRUE(m_messages.empty());
}

// The value lived only in memory. Reopening writes the file again without it, so the default 611
// is returned.
TEST_F(Preferences, ValuesSetButNotWrittenAreLost)
{
    openMainWindow();
    SetPrefInteger(Key::ViewWidth, 700);
    restart();
    openMainWindow();
    EXPECT_EQ(GetPrefInteger(Key::ViewWidth, 611), 611);
}

// The bytes placed in the preferences file before binding. The name becomes the test's name
// suffix.
struct BadFileCase {
    const char *name;
    QByteArray contents;
};

class PreferencesBadFile : public Preferences, public ::testing::WithParamInterface<BadFileCase>
{
};

// The file that cannot be used is reported, kept aside unchanged, and replaced by a fresh one.
TEST_P(PreferencesBadFile, IsReportedKeptAsideAndReplaced)
{
    // The folder is created by hand because `SetUp` leaves it absent.
    QDir().mkpath(m_folder);
    writeFile(prefPath(), GetParam().contents);
    openMainWindow();
    // Exactly one message is shown. The original is kept byte for byte under ".bad", and a
    // key-less file takes its place.
    EXPECT_EQ(m_messages, std::vector<QString>{kMsgB});
    EXPECT_EQ(readFile(prefPath(QStringLiteral(".bad"))), GetParam().contents);
    EXPECT_EQ(readFile(prefPath()), kEmptyFile);

    // Nothing from the unusable file is read, so its MainWidth is ignored and the default comes
    // back. Later sets and writes raise no further message.
    EXPECT_EQ(GetPrefInteger(Key::MainWidth, 800), 800);
    SetPrefInteger(Key::MainWidth, 900);
    WritePrefFile();
    EXPECT_EQ(m_messages.size(), 1u);
}

// The "NotXml" bytes are given with an explicit length so their leading zero byte does not cut the
// data short. "UnknownVersion" is well formed but still refused, and a plist root without a
// dictionary is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Files, PreferencesBadFile,
    ::testing::Values(BadFileCase{"NotWellFormed", "<xmldict version=\"1.1\"><key>MainWidth</key><integer>9"},
                      BadFileCase{"NotXml", QByteArray("\x00\x01garbage", 9)}, BadFileCase{"Empty", ""},
                      BadFileCase{
                          "UnknownVersion",
                          "<xmldict version=\"2.0\"><key>MainWidth</key><integer>900</integer></xmldict>"},
                      BadFileCase{"PlistRootWithoutDictionary", "<plist version=\"1.0\"><array/></plist>"}),
    [](const auto &info) { return std::string(info.param.name); });

// A root element other than the store's own, with no version, is accepted, and its keys are read
// the same way.
TEST_F(Preferences, AnotherRootElementIsReadLikeItsOwnFormat)
{
    QDir().mkpath(m_folder);
    writeFile(prefPath(), "<settings><key>MainTop</key><integer>33</integer></settings>");
    openMainWindow();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(GetPrefInteger(Key::MainTop, 0), 33);
}

// An existing ".bad" copy is never overwritten. The next unreadable file goes to ".bad.2".
TEST_F(Preferences, EarlierUnreadableCopiesAreKeptToo)
{
    QDir().mkpath(m_folder);
    writeFile(prefPath(QStringLiteral(".bad")), "first");
    writeFile(prefPath(), "second");
    openMainWindow();
    EXPECT_EQ(readFile(prefPath(QStringLiteral(".bad"))), "first");
    EXPECT_EQ(readFile(prefPath(QStringLiteral(".bad.2"))), "second");
    EXPECT_EQ(readFile(prefPath()), kEmptyFile);
}

// A key keeps the type it was first set with. The Boolean read returns its default and reports.
// The Boolean set is refused, so the integer 5 stays. That makes two messages, one for each call.
TEST_F(Preferences, KeyOfAnotherTypeIsRefusedEveryTime)
{
    openMainWindow();
    SetPrefInteger(QStringLiteral("Count"), 5);
    EXPECT_TRUE(GetPrefBoolean(QStringLiteral("Count"), true));
    SetPrefBoolean(QStringLiteral("Count"), false);
    EXPECT_EQ(GetPrefInteger(QStringLiteral("Count"), 0), 5);
    EXPECT_EQ(m_messages,
              (std::vector<QString>{msgE(QStringLiteral("Count")), msgE(QStringLiteral("Count"))}));
}

// A string read from the file also fixes the key's type. The integer get and set are both refused
// and reported, and the write keeps the string as it is.
TEST_F(Preferences, StringInTheFileStaysWhenTheWindowWantsAnInteger)
{
    QDir().mkpath(m_folder);
    const QByteArray file = "<xmldict version=\"1.1\"><key>MainWidth</key><string>wide</string></xmldict>";
    writeFile(prefPath(), file);
    openMainWindow();
    EXPECT_EQ(GetPrefInteger(Key::MainWidth, 800), 800);
    SetPrefInteger(Key::MainWidth, 1000);
    WritePrefFile();
    EXPECT_EQ(m_messages, (std::vector<QString>{msgE(Key::MainWidth), msgE(Key::MainWidth)}));
    EXPECT_TRUE(readFile(prefPath()).contains("<key>MainWidth</key>\n\t<string>wide</string>"));
}

// Binding with an empty name shows nothing yet. The store stays unbound, so the first get reports
// and returns its default.
TEST_F(Preferences, EmptyFileNameLeavesTheStoreUnbound)
{
    InitPrefFile(QString());
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(GetPrefInteger(Key::MainWidth, 800), 800);
    EXPECT_EQ(m_messages, std::vector<QString>{kMsgC});
}

// Each of the three calls reports on its own. Nothing is written, so the folder is never created.
TEST_F(Preferences, UnboundStoreReportsEveryCallAndWritesNothing)
{
    EXPECT_EQ(GetPrefString(QStringLiteral("S"), QStringLiteral("d")), QStringLiteral("d"));
    SetPrefBoolean(Key::AutoLoad, false);
    WritePrefFile();
    EXPECT_EQ(m_messages, (std::vector<QString>{kMsgC, kMsgC, kMsgC}));
    EXPECT_FALSE(QFileInfo::exists(m_folder));
}

// A name with "../" is refused at binding. The store stays unbound, so the write reports the
// unbound message, and no file appears in the parent folder.
TEST_F(Preferences, NameThatWouldLeaveTheFolderGivesNoItem)
{
    InitPrefFile(QStringLiteral("../Tavisk.pref"));
    EXPECT_EQ(m_messages, std::vector<QString>{kMsgA});
    WritePrefFile();
    EXPECT_EQ(m_messages.back(), kMsgC);
    EXPECT_FALSE(QFileInfo::exists(m_tmp.filePath(QStringLiteral("Tavisk.pref"))));
}

// A plain file stands where the folder's parent should be, so the folder cannot be made, and
// binding fails with the store left unbound.
TEST_F(Preferences, FolderThatCannotBeCreatedGivesNoItem)
{
    writeFile(m_tmp.filePath(QStringLiteral("plain")), "x");
    setPrefFolder(m_tmp.filePath(QStringLiteral("plain/config")));
    InitPrefFile(kPrefFileName);
    EXPECT_EQ(m_messages, std::vector<QString>{kMsgA});
    EXPECT_TRUE(NotInitialized());
}

// After a failed write, the values stay in memory. Once the folder exists again, the next write
// saves them with no new message.
TEST_F(Preferences, FailedWriteIsReportedAndTheValuesWaitForTheNext)
{
    openMainWindow();
    SetPrefInteger(Key::TraceWidth, 800);
    ASSERT_TRUE(QDir(m_folder).removeRecursively());
    WritePrefFile();
    EXPECT_EQ(m_messages, std::vector<QString>{kMsgD});

    QDir().mkpath(m_folder);
    WritePrefFile();
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(readFile(prefPath()).contains("<key>TraceWidth</key>\n\t<integer>800</integer>"));
}

// An empty folder selects the platform's generic configuration location.
TEST_F(Preferences, BindsInTheUsersPreferencesFolderByDefault)
{
    setPrefFolder(QString());
    EXPECT_EQ(prefFolder(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

// The default hook passes the text on as a standard string to the engine's message callback, which
// is cleared right after the call. The unbound getter still returns its default, false.
TEST_F(Preferences, DefaultHookShowsTheTextThroughTheEnginesMessageBox)
{
    showMessage = showThroughMessageHook;
    std::vector<std::string> shown;
    Module1::ui.message = [&shown](const std::string &text) { shown.push_back(text); };
    EXPECT_FALSE(GetPrefBoolean(Key::PlayWave, false));
    Module1::ui.message = nullptr;
    EXPECT_EQ(shown, std::vector<std::string>{kMsgC.toStdString()});
}

} // namespace
