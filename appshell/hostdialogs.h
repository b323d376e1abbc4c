#pragma once
// HostDialogs: the host's open-file, save-file and folder dialogs behind one hook, so that every
// command that asks for a file or folder can be driven by a test without a modal dialog.

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace HostDialogs
{

enum class Kind { OpenFile, SaveFile, Folder };

struct Request {
    Kind kind = Kind::OpenFile;
    QString filter;            // Qt filter text, e.g. "Disc Images (*.adf *.adl)"; empty for none
    QString defaultPath;       // the suggested file (save) or the folder to start in
    QWidget *parent = nullptr; // the window that asks; the active window when none is given
};

// The file the user chose, or none when the dialog was cancelled. Unset: the platform's dialogs.
using Chooser = std::function<std::optional<std::filesystem::path>(const Request &request)>;
extern Chooser chooser;

// The filter of every dialog that asks for a disc image file.
QString discImagesFilter();

// Runs the hook, or the platform's dialog when none is set.
std::optional<std::filesystem::path> choose(const Request &request);

// Host paths and Qt texts, through the platform's file name encoding.
std::filesystem::path toPath(const QString &text);
QString toText(const std::filesystem::path &path);

} // namespace HostDialogs
