#pragma once
// Records what the engine tells the user, in place of the application's Qt hooks.
//
//   TestSupport::UiRecorder ui;          // installs recording hooks on Module1::ui
//   Module2::DeleteFile(2, "GAME", false, false);
//   EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Locked File : GAME"});
//
// The hooks in place before are restored when the recorder goes out of scope.

#include "engine/image.h"

#include <string>
#include <vector>

namespace TestSupport
{
class UiRecorder
{
public:
    UiRecorder();
    ~UiRecorder();
    UiRecorder(const UiRecorder &) = delete;
    UiRecorder &operator=(const UiRecorder &) = delete;

    // Forgets everything recorded so far.
    void clear();

    std::vector<std::string> messages;    // modal message boxes, in order
    std::vector<std::string> statusLines; // texts of the status line, in order
    std::vector<std::string> titles;      // window titles, in order
    std::vector<bool> busy;               // watch cursor on (true) and off (false), in order
    int events = 0;                       // times pending events were let run
    bool padDiscImages = true;            // what the "Pad Disc Images" option answers

private:
    Module1::UiHooks m_saved;
};
} // namespace TestSupport
