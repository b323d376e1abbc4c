#pragma once
// ModHard: the end-of-transfer sound.

#include <QString>

#include <functional>

namespace ModHard
{

// Plays the sound file name once, found beside the executable, else in the installed data folder.
// A missing or unplayable file plays nothing and reports nothing.
void PlayWAV(const QString &name);

// Where PlayWAV finds name; the empty text when it is in neither place.
QString soundFile(const QString &name);

// What PlayWAV runs: finds name and plays it. Tests replace it with a recorder.
extern std::function<void(const QString &name)> player;

} // namespace ModHard
