// ModHard: the end-of-transfer sound.
#include "seriallink/modhard.h"

#include "seriallink/seriallink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace ModHard
{

namespace
{

void playWithQt(const QString &name)
{
    const std::optional<QString> path = SerialLink::current().companionFile(name);
    if (!path)
        return;
    // One effect for the run: it must outlive the call, as it plays in the background.
    static QSoundEffect *effect = nullptr;
    if (!effect)
        effect = new QSoundEffect(QCoreApplication::instance());
    effect->stop();
    effect->setSource(QUrl::fromLocalFile(*path));
    effect->play();
}

} // namespace

std::function<void(const QString &name)> player = playWithQt;

void PlayWAV(const QString &name)
{
    if (player)
        player(name);
}

} // namespace ModHard
