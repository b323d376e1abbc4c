/*
 * Routes every file and folder request through one function: choose calls the test hook when one
 * is set, and otherwise opens Qt's static dialogs. An empty answer from Qt counts as cancelled.
 * Paths cross between QString and std::filesystem::path through QFile's name encoding in both
 * directions.
 */
#include "appshell/hostdialogs.h"

#include "engine/layouts.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include <algorithm>
#include <iterator>

namespace HostDialogs
{

Chooser chooser;

namespace
{
std::optional<std::filesystem::path> platformDialog(const Request &request)
{
    // With no asking window, the dialog is parented to whichever window is active.
    QWidget *parent = request.parent ? request.parent : QApplication::activeWindow();
    QString chosen;
    switch (request.kind) {
    case Kind::OpenFile:
        chosen = QFileDialog::getOpenFileName(parent, QString(), request.defaultPath, request.filter);
        break;
    case Kind::SaveFile:
        chosen = QFileDialog::getSaveFileName(parent, QString(), request.defaultPath, request.filter);
        break;
    case Kind::Folder:
        // Folder requests ignore the filter.
        chosen = QFileDialog::getExistingDirectory(parent, QString(), request.defaultPath);
        break;
    }
    if (chosen.isEmpty())
        return std::nullopt;
    return toPath(chosen);
}
} // namespace

QString discImagesFilter()
{
    // The extensions in name order, in lower case and then in upper case.
    QStringList extensions;
    std::transform(std::begin(ImageFile::kFormats), std::end(ImageFile::kFormats),
                   std::back_inserter(extensions),
                   [](const ImageFile::Format &format) { return QString::fromLatin1(format.extension); });
    // Sorting happens before the case split. For example, ".adl" and ".adf" give "Disc Images
    // (*.adf *.adl *.ADF *.ADL)".
    extensions.sort();
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*") + extension;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*") + extension.toUpper();
    return QStringLiteral("Disc Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

std::optional<std::filesystem::path> choose(const Request &request)
{
    // An empty std::function tests false, so clearing the hook restores the platform dialogs.
    return chooser ? chooser(request) : platformDialog(request);
}

std::filesystem::path toPath(const QString &text)
{
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

QString toText(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace HostDialogs
