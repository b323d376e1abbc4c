// ModHard: the end-of-transfer sound.
#include "seriallink/modhard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace ModHard
{

namespace
{

void playWithQt(const QString &name)
{
    const QString path = soundFile(name);
    if (path.isEmpty())
        return;
    // One effect for the run: it must outlive the call, as it plays in the background.
    static QSoundEffect *effect = nullptr;
    if (!effect)
        effect = new QSoundEffect(QCoreApplication::instance());
    effect->stop();
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
}

} // namespace

QString soundFile(const QString &name)
{
    const QDir beside(QCoreApplication::applicationDirPath());
    for (const QString &path : {beside.filePath(name), beside.filePath("../share/tavisk/" + name)}) {
        if (QFileInfo(path).isFile())
            return QDir::cleanPath(path);
    }
    return QString();
}

std::function<void(const QString &name)> player = playWithQt;

void PlayWAV(const QString &name)
{
    if (player)
        player(name);
}

} // namespace ModHard
