/*
 * Keeps the program's preferences in the shared dictionary prefs, bound to prefFile, and loads and
 * saves it as XML through XMLDictionary. Every error text goes through the showMessage hook.
 * InitPrefFile must run first: it makes the folder, starts a fresh dictionary and loads any
 * existing file. If that file cannot be read, it is moved aside; when the move fails, later writes
 * are refused so the file is not overwritten. Getters fall back to the default when the store is
 * unbound, the key is absent or the stored type differs; setters assign only when the store is
 * bound and the type fits.
 */
#include "appshell/preferences.h"

#include "engine/image.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace XMLPreferences
{

namespace
{

const QString kNoItemMsg =
    QStringLiteral("Error Creating Preferences File!!!\n\nThe FolderItem was NIL! <InitPrefFile>");
const QString kParseMsg = QStringLiteral(
    "Error Parsing the Preference File!!\n\nThe FolderItem used may not be the correct type of file!");
const QString kInitMsg = QStringLiteral("Error Creating Preferences File!!!\n\nYou must call InitPrefFile() "
                                        "to initialize the preferences first!");
const QString kWriteMsg = QStringLiteral(
    "Error Creating Preferences File!!!\n\nYou must call InitPrefFile to initialize the preferences first!");
const QString kTypeMsg =
    QStringLiteral("Preferences Error!\n\nThis Key does not match the assigned Type!\nKey: ");

// How many differently numbered copies of unreadable files are kept before giving up.
constexpr int kMaxKeptCopies = 100;

// Empty means the standard generic config location is used.
QString folderOverride;
// Set when an unreadable file could not be moved aside: it is then never written over.
bool keepUnreadableFile = false;

void show(const QString &text)
{
    // An empty hook drops the message without any output.
    if (showMessage)
        showMessage(text);
}

// A name that stays inside the preferences folder.
bool isPlainFileName(const QString &name)
{
    // For example, "sub/x.pref" and ".." are refused.
    return name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\');
}

// Moves an unreadable preference file to the first free name of "<file>.bad", "<file>.bad.2", ...
bool moveAside(const QString &path)
{
    for (int copy = 1; copy <= kMaxKeptCopies; ++copy) {
        const QString aside =
            path + QStringLiteral(".bad") + (copy > 1 ? u'.' + QString::number(copy) : QString());
        // exists() follows links, so a dangling symlink would look free; the isSymLink test skips
        // it.
        if (!QFileInfo::exists(aside) && !QFileInfo(aside).isSymLink())
            return QFile::rename(path, aside);
    }
    return false;
}

template <class T> T getPref(const QString &key, const T &defaultValue)
{
    // NotInitialized is checked first because prefs may be null; on an unbound store it also shows
    // the init message.
    if (NotInitialized() || !prefs->hasKey(key) || !RightType(key, defaultValue))
        return defaultValue;
    return std::get<T>(prefs->valueOf(key));
}

template <class T> void setPref(const QString &key, const T &value)
{
    // A new key is accepted; a key holding another type keeps its value.
    if (!NotInitialized() && RightType(key, value))
        prefs->assign(key, value);
}

} // namespace

void showThroughMessageHook(const QString &text)
{
    Module1::showMessage(text.toStdString());
}

QString prefFolder()
{
    return folderOverride.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                    : folderOverride;
}

void setPrefFolder(const QString &folder)
{
    folderOverride = folder;
}

void InitPrefFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    const QString folder = prefFolder();
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !isPlainFileName(fileName) || !QDir().mkpath(folder)) {
        show(kNoItemMsg);
        return;
    }
    // Binding again drops any values that were not written.
    prefs = std::make_shared<XMLDictionary::Dictionary>();
    prefFile = QFileInfo(QDir(folder).filePath(fileName));
    // Reset so that an earlier failed move does not block writing a newly bound file.
    keepUnreadableFile = false;
    // A missing file is no error: the store just starts empty.
    if (!prefFile.exists() || XMLDictionary::LoadXML(prefs, prefFile))
        return;
    show(kParseMsg);
    // The user's file is kept, not silently replaced by the fresh one written next.
    keepUnreadableFile = !moveAside(prefFile.filePath());
}

void WritePrefFile()
{
    if (NotInitialized())
        return;
    if (keepUnreadableFile || !XMLDictionary::SaveXML(prefs, prefFile, false))
        show(kWriteMsg);
}

int32_t GetPrefInteger(const QString &key, int32_t defaultValue)
{
    return getPref(key, defaultValue);
}

bool GetPrefBoolean(const QString &key, bool defaultValue)
{
    return getPref(key, defaultValue);
}

QString GetPrefString(const QString &key, const QString &defaultValue)
{
    return getPref(key, defaultValue);
}

void SetPrefInteger(const QString &key, int32_t value)
{
    setPref(key, value);
}

void SetPrefBoolean(const QString &key, bool value)
{
    setPref(key, value);
}

void SetPrefString(const QString &key, const QString &value)
{
    setPref(key, value);
}

bool NotInitialized()
{
    if (prefs && !prefFile.filePath().isEmpty())
        return false;
    ErrorInitMsg();
    return true;
}

void ErrorInitMsg()
{
    show(kInitMsg);
}

bool RightType(const QString &key, const XMLDictionary::Value &value)
{
    // Types are compared by variant index, so an int32 key cannot be read or written as a bool or
    // a string.
    if (!prefs->hasKey(key) || prefs->valueOf(key).index() == value.index())
        return true;
    show(kTypeMsg + key);
    return false;
}

QPoint centredOnScreen0(QSize windowSize)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : windowSize;
    // For a 1920×1080 screen and an 800×600 window this gives (560, 240); with no primary screen
    // it gives (0, 0).
    return {(screenSize.width() - windowSize.width()) / 2, (screenSize.height() - windowSize.height()) / 2};
}

} // namespace XMLPreferences
