#pragma once
// XMLPreferences: the program's preferences, typed values by key kept in memory and written as one xmldict
// file.

#include "appshell/xmldictionary.h"

#include <QFileInfo>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

namespace XMLPreferences
{

// The preference values by key; null until the store is bound.
inline XMLDictionary::DictionaryRef prefs;
// The file the store is bound to; an empty path until the store is bound.
inline QFileInfo prefFile;

// Every message of the store goes to the user through this hook. It defaults to the engine's message
// hook, the program's one way to a modal message box; tests replace it with a recorder.
void showThroughMessageHook(const QString &text);
inline std::function<void(const QString &text)> showMessage = showThroughMessageHook;

// The folder InitPrefFile binds in: the user's preferences folder unless a folder has been set (tests).
QString prefFolder();
// An empty folder restores the user's preferences folder.
void setPrefFolder(const QString &folder);

void InitPrefFile(const QString &fileName);
void WritePrefFile();
int32_t GetPrefInteger(const QString &key, int32_t defaultValue);
bool GetPrefBoolean(const QString &key, bool defaultValue);
QString GetPrefString(const QString &key, const QString &defaultValue);
void SetPrefInteger(const QString &key, int32_t value);
void SetPrefBoolean(const QString &key, bool value);
void SetPrefString(const QString &key, const QString &value);
bool NotInitialized();
void ErrorInitMsg();
bool RightType(const QString &key, const XMLDictionary::Value &value);

// The program's preference file and keys.
inline const QString kPrefFileName = QStringLiteral("Tavisk.pref");
namespace Key
{
inline const QString MainLeft = QStringLiteral("MainLeft");
inline const QString MainTop = QStringLiteral("MainTop");
inline const QString MainWidth = QStringLiteral("MainWidth");
inline const QString MainHeight = QStringLiteral("MainHeight");
inline const QString DeleteLocked = QStringLiteral("DeleteLocked");
inline const QString DeleteNonEmptyDirectories = QStringLiteral("DeleteNonEmptyDirectories");
inline const QString PadDiscImages = QStringLiteral("PadDiscImages");
inline const QString PlayWave = QStringLiteral("PlayWave");
inline const QString AutoLoad = QStringLiteral("AutoLoad");
inline const QString CheckBeforeTransfer = QStringLiteral("CheckBeforeTransfer");
inline const QString ViewLeft = QStringLiteral("ViewLeft");
inline const QString ViewTop = QStringLiteral("ViewTop");
inline const QString ViewWidth = QStringLiteral("ViewWidth");
inline const QString ViewHeight = QStringLiteral("ViewHeight");
inline const QString CLILeft = QStringLiteral("CLILeft");
inline const QString CLITop = QStringLiteral("CLITop");
inline const QString CLIWidth = QStringLiteral("CLIWidth");
inline const QString CLIHeight = QStringLiteral("CLIHeight");
inline const QString RXLeft = QStringLiteral("RXLeft");
inline const QString RXTop = QStringLiteral("RXTop");
inline const QString TraceLeft = QStringLiteral("TraceLeft");
inline const QString TraceTop = QStringLiteral("TraceTop");
inline const QString TraceWidth = QStringLiteral("TraceWidth");
inline const QString TraceHeight = QStringLiteral("TraceHeight");
} // namespace Key

// Default window sizes; every option Boolean defaults to True.
inline constexpr QSize kMainSize{800, 600};
inline constexpr QSize kViewSize{611, 359};
inline constexpr QSize kCLISize{611, 359};
inline constexpr QSize kTraceSize{762, 359};
inline constexpr bool kOptionDefault = true;

// The default place of a window: half of (screen 0's size minus the window's size) on each axis.
QPoint centredOnScreen0(QSize windowSize);

} // namespace XMLPreferences
