#pragma once
// ModHard: the end-of-transfer sound.

#include <QString>

#include <functional>

namespace ModHard
{

// Plays the sound file name once, found where the program's companion files are (beside the
// executable, else in the installed data folder). A missing or unplayable file plays nothing and
// reports nothing.
void PlayWAV(const QString &name);

// What PlayWAV runs: finds name and plays it. Tests replace it with a recorder.
extern std::function<void(const QString &name)> player;

} // namespace ModHard
