// Formatting a 64K Wordwise document: paged, justified, with headings, tabs and underlining.

#include "viewers/render/wordwise.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Builds exactly 64K of Wordwise text: a head of embedded commands, then numbered sections, each a
// heading line, a line of three names separated by \xDD bytes, and twelve sentences of eleven
// words.
std::vector<uint8_t> document()
{
    static const char *const kWords[] = {"the",       "disc", "filing", "system",  "keeps", "its",
                                         "catalogue", "in",   "five",   "sectors", "and",   "a",
                                         "map",       "of",   "free",   "space"};
    // The literals are split after each \x02 because a hex escape runs on through any following
    // hex digits, so \x02EP would read as a single different byte.
    std::string text = "\x02"
                       "EP\x02"
                       "JO\x02"
                       "LL72\x02"
                       "FL4\x0D"
                       "\x02"
                       "DH\x07"
                       "\x02"
                       "CE\x07"
                       "Tavisk notes, page \x02"
                       "PP\x07\x0D"
                       "\x02"
                       "DF\x07"
                       "\x02"
                       "FI\x07"
                       "- \x02"
                       "PP\x07 -\x0D";
    unsigned n = 0;
    while (text.size() < 65536 - 400) {
        text += "\x02"
                "CE\x07"
                "Section " +
                std::to_string(++n) + "\x0D";
        text += "Name\xDD"
                "Load\xDD"
                "Exec\x0D";
        for (int sentence = 0; sentence < 12; ++sentence) {
            for (int w = 0; w < 11; ++w) {
                // The index mixes section, sentence and word so that sections differ; for n = 1,
                // sentence 0, word 0 it is 7, giving "in".
                const char *word = kWords[(n * 7 + sentence * 3 + w) % 16];
                if (w == 4)
                    text += std::string("\x02"
                                        "US\x07") +
                            word +
                            "\x02"
                            "UE\x07";
                else
                    text += word;
                text += w == 10 ? ". " : " ";
            }
        }
        text += "\x0D\x0D";
    }
    // The loop stops once the text is within 400 bytes of 64K or past it; resize then cuts the
    // tail or pads with zero bytes so the size is exact.
    text.resize(65536);
    return {text.begin(), text.end()};
}

void BM_FormatWordwise64K(benchmark::State &state)
{
    const std::vector<uint8_t> doc = document();
    size_t shown = 0;
    for (auto _ : state) {
        // A fresh sink on each run, so shown holds only the last run's output.
        Render::TextSink sink;
        WordWise::format(doc, sink);
        shown = sink.text().size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

} // namespace

BENCHMARK(BM_FormatWordwise64K)->Unit(benchmark::kMillisecond);
