/*
 * Saves the whole Module1::ui hook set, points each hook at a lambda that appends to this
 * recorder's public fields, counts events or answers padDiscImages, and assigns the saved set back
 * on destruction.
 */
#include "tests/support/uirecorder.h"

namespace TestSupport
{

UiRecorder::UiRecorder() : m_saved(Module1::ui)
{
    Module1::ui.message = [this](const std::string &text) { messages.push_back(text); };
    Module1::ui.statusLine = [this](const std::string &text) { statusLines.push_back(text); };
    Module1::ui.windowTitle = [this](const std::string &title) { titles.push_back(title); };
    Module1::ui.busyCursor = [this](bool on) { busy.push_back(on); };
    Module1::ui.padDiscImages = [this] { return padDiscImages; };
    Module1::ui.doEvents = [this] { ++events; };
}

UiRecorder::~UiRecorder()
{
    // The installed lambdas capture this, so they must be replaced before the recorder goes away.
    Module1::ui = m_saved;
}

void UiRecorder::clear()
{
    messages.clear();
    statusLines.clear();
    titles.clear();
    busy.clear();
    events = 0;
}

} // namespace TestSupport
