#pragma once
// Helpers shared by the renderer tests: reading files and comparing listings with golden text.

#include "viewers/render/sink.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace RenderTest
{

// Keeps each piece that a renderer appends, to check how the text is split into calls.
struct PieceSink : Render::Sink {
    std::vector<std::string> pieces;
    void ShowData(std::string_view text, Render::Style) override { pieces.emplace_back(text); }
};

std::vector<uint8_t> readBytes(const std::filesystem::path &file);
std::string readText(const std::filesystem::path &file);

// The listing's lines as the view shows them: CR line ends made LF, as in the golden files.
std::string withLf(std::string text);

// Empty when the listing is the expected text. Otherwise writes both under the test output
// folder as <name>.expected.txt and <name>.actual.txt and returns the diff command.
std::string compareListing(const std::string &name, const std::string &actual, const std::string &expected);

} // namespace RenderTest
