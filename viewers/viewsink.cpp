/*
 * Gathers rendered text into styled runs, opening a new run when the style changes or the last run
 * is full.
 */
#include "viewers/viewsink.h"

#include <utility>

namespace
{
bool chunkFull(const std::string &chunk)
{
    // Full once at least kChunkChars long and ending in CR, or at least four times that long.
    return chunk.size() >= ViewSink::kChunkChars &&
           (chunk.back() == '\r' || chunk.size() >= 4 * ViewSink::kChunkChars);
}
} // namespace

void ViewSink::ShowData(std::string_view text, Render::Style style)
{
    if (text.empty())
        return;
    if (m_chunks.empty() || m_chunks.back().style != style || chunkFull(m_chunks.back().text))
        m_chunks.push_back({std::string(), style});
    m_chunks.back().text.append(text);
}

std::vector<Render::Run> ViewSink::take()
{
    return std::exchange(m_chunks, {});
}
