#include "appshell/hostdialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

namespace HostDialogs
{

Chooser chooser;

namespace
{
std::optional<std::filesystem::path> platformDialog(const Request &request)
{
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
    return QStringLiteral("Disc Images (*.adf *.adl *.dat *.ADF *.ADL *.DAT)");
}

std::optional<std::filesystem::path> choose(const Request &request)
{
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
