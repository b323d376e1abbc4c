#pragma once
// ViewSink: where a view window's rendering goes before the window shows it, cut into chunks that
// the window appends one at a time with events let run in between.

#include "viewers/render/sink.h"

#include <cstddef>
#include <string_view>
#include <vector>

class ViewSink : public Render::Sink
{
public:
    // A chunk ends at the first line end after this many characters, or anywhere after four times
    // as many; a chunk never mixes two styles. Each chunk costs a repaint, so chunks are large:
    // one takes a few milliseconds to append, which keeps the window responsive.
    static constexpr std::size_t kChunkChars = 64 * 1024;

    void ShowData(std::string_view text, Render::Style style = {}) override;

    // Everything rendered so far, in order; the sink is left empty.
    std::vector<Render::Run> take();

private:
    std::vector<Render::Run> m_chunks;
};
