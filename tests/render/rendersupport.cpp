/*
 * Reads test input files whole and checks a rendered listing against its golden text, writing both
 * to disk when they differ so they can be compared with diff.
 */
#include "tests/render/rendersupport.h"

#include <fstream>
#include <iterator>

namespace RenderTest
{

std::vector<uint8_t> readBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty result rather than an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string withLf(std::string text)
{
    // Each CR becomes an LF in place, so a CR LF pair becomes two LFs and the length never
    // changes.
    for (char &c : text)
        if (c == '\r')
            c = '\n';
    return text;
}

std::string compareListing(const std::string &name, const std::string &actual, const std::string &expected)
{
    if (actual == expected)
        return {};
    // The folder is made only on a mismatch; TAVISK_TEST_OUTPUT_DIR must be defined when this file
    // is compiled.
    const std::filesystem::path dir(TAVISK_TEST_OUTPUT_DIR);
    std::filesystem::create_directories(dir);
    const std::filesystem::path expectedOut = dir / (name + ".expected.txt");
    const std::filesystem::path actualOut = dir / (name + ".actual.txt");
    std::ofstream(expectedOut, std::ios::binary) << expected;
    std::ofstream(actualOut, std::ios::binary) << actual;
    return "listing differs: diff -u " + expectedOut.string() + " " + actualOut.string();
}

} // namespace RenderTest
