#pragma once
// The output side shared by every renderer: text runs with bold and underline.

#include <string>
#include <string_view>
#include <vector>

namespace Render {

struct Style {
    bool bold = false;
    bool underline = false;
    bool operator==(const Style &) const = default;
};

// Receives what a rendering appends to a view, in the order it is appended.
// Text is the BBC's bytes (Latin-1); a CR (13) ends a line. The view window
// puts the LF after each CR, so renderers never write one themselves.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void ShowData(std::string_view text, Style style = {}) = 0;
};

struct Run {
    std::string text;
    Style style;
};

// Collects everything appended; neighbouring pieces of the same style share a run.
class TextSink : public Sink {
public:
    void ShowData(std::string_view text, Style style = {}) override
    {
        if (text.empty())
            return;
        if (!m_runs.empty() && m_runs.back().style == style)
            m_runs.back().text.append(text);
        else
            m_runs.push_back({std::string(text), style});
    }
    const std::vector<Run> &runs() const { return m_runs; }
    std::string text() const
    {
        std::string all;
        for (const Run &r : m_runs)
            all += r.text;
        return all;
    }
    void clear() { m_runs.clear(); }

private:
    std::vector<Run> m_runs;
};

} // namespace Render
