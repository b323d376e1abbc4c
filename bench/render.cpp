// What a user waits for when viewing a large file: a 64K binary disassembled and a 32K BASIC
// program listed, into a sink that keeps the text as the view window's buffer would.

#include "viewers/render/basic.h"
#include "viewers/render/disassembler.h"
#include "viewers/render/sink.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// The buffer is kept from one run to the next, so that the figures show the rendering and
// not the first touch of fresh memory, which is slow on some virtual machines.
class BufferSink : public Render::Sink
{
public:
    void ShowData(std::string_view text, Render::Style) override { m_text.append(text); }
    std::string m_text;
};

// 64K of varied code and data: bits 16 to 23 of the sequence x := x * 1103515245 + 12345 from
// x = 12345, so that the same file can be made elsewhere to time another disassembler on it.
std::vector<uint8_t> binary64k()
{
    std::vector<uint8_t> bytes(65536);
    uint32_t x = 12345;
    for (uint8_t &b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

// A tokenised program of about 32K: numbered lines with keywords, strings, in-line line
// numbers and plain text, ended by the end marker.
std::vector<uint8_t> program32k()
{
    const std::vector<std::vector<uint8_t>> texts = {
        {0xF1, ' ', '"', 'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '"', ';', 'A', '%'},
        {0xE3, ' ', 'I', '%', '=', '1', ' ', 0xB8, ' ', '1', '0', '0', ':', 0xED},
        {0xE7, ' ', 'X', '%', '>', '3', ' ', 0x8C, ' ', 0xE5, ' ', 0x8D, 0x54, 0x4A, 0x40},
        {0xF4, ' ', 'a', ' ', 'r', 'e', 'm', 'a', 'r', 'k', ' ', 'o', 'f',
         ' ',  's', 'o', 'm', 'e', ' ', 'l', 'e', 'n', 'g', 't', 'h'},
        {0xDE, ' ', 'b', 'u', 'f', 'f', 'e', 'r', '%', ' ', '2', '5',
         '5',  ',', 'n', 'a', 'm', 'e', '$', '(', '1', '0', ')'},
    };
    std::vector<uint8_t> file = {13};
    for (unsigned number = 10; file.size() < 32 * 1024 - 40; number += 10) {
        const std::vector<uint8_t> &text = texts[(number / 10) % texts.size()];
        file.push_back(static_cast<uint8_t>(number >> 8));
        file.push_back(static_cast<uint8_t>(number & 0xFF));
        file.push_back(static_cast<uint8_t>(text.size() + 4));
        file.insert(file.end(), text.begin(), text.end());
        file.push_back(13);
    }
    file.push_back(0xFF);
    return file;
}

void DisassembleBinary64K(benchmark::State &state)
{
    const std::vector<uint8_t> code = binary64k();
    BufferSink sink;
    for (auto _ : state) {
        sink.m_text.clear();
        Render::disassemble(sink, code, code.size(), 0);
        benchmark::DoNotOptimize(sink.m_text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(code.size()));
}
BENCHMARK(DisassembleBinary64K)->Unit(benchmark::kMillisecond);

void ListBasicProgram32K(benchmark::State &state)
{
    const std::vector<uint8_t> program = program32k();
    BufferSink sink;
    for (auto _ : state) {
        sink.m_text.clear();
        Render::Show_Basic(sink, program);
        benchmark::DoNotOptimize(sink.m_text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(program.size()));
}
BENCHMARK(ListBasicProgram32K)->Unit(benchmark::kMillisecond);

} // namespace
