#include "viewers/render/wordwise.h"

#include <algorithm>
#include <limits>

namespace WordWise
{

namespace
{

// The one formatter state, and the length of the document being formatted (byte i is document byte i).
State state;
int32_t gSize = 0;

// Line positions are 8-bit: a line has positions 0..255 whatever the settings say.
constexpr int32_t kLastPosition = 255;
constexpr int32_t kEndOfDocument = 0x81;
constexpr int32_t kLineFeeds = 0xFE;
constexpr int32_t kPostponed = 0xFF;

struct CommandRow {
    const char *cmd;
    int32_t option;
};

constexpr CommandRow kCommands[39] = {
    {"IN", 1}, {"TI", 2}, {"CI", 1}, {"FL", 1},   {"LL", 1}, {"PL", 1},   {"TS", 1}, {"BS", 1},
    {"LS", 1}, {"CE", 2}, {"SP", 2}, {"BP", 130}, {"PN", 1}, {"CP", 130}, {"PC", 1}, {"DH", 1},
    {"DF", 1}, {"JO", 1}, {"NJ", 1}, {"SS", 1},   {"CO", 1}, {"EP", 1},   {"DT", 1}, {"GF", 3},
    {"OC", 3}, {"HP", 1}, {"FP", 1}, {"DP", 1},   {"EM", 1}, {"DM", 1},   {"PP", 1}, {"LM", 1},
    {"US", 3}, {"UE", 3}, {"DS", 3}, {"DE", 3},   {"ES", 3}, {"*", 1},    {"FI", 2},
};

// What one preview writes to and reads from; set by format() for its duration only, so no
// output ever goes to a view other than the one being built.
std::span<const uint8_t> document;
Render::Sink *output = nullptr;
const MessageFn *messageHook = nullptr;
std::size_t outputLeft = 0;
bool running = false;

// Document byte i, or 0 (no digit, no terminator, no command) outside the document.
int32_t byteAt(int64_t i)
{
    return (i >= 0 && i < gSize) ? document[static_cast<std::size_t>(i)] : 0;
}

void putByte(int64_t position, int32_t value)
{
    if (position >= 0 && position < kOutputBufferSize)
        state.OutputBuffer[static_cast<std::size_t>(position)] = static_cast<uint8_t>(value);
}

int32_t bufferAt(int64_t position)
{
    return (position >= 0 && position < kOutputBufferSize)
               ? state.OutputBuffer[static_cast<std::size_t>(position)]
               : 0;
}

bool outputFull()
{
    return outputLeft == 0;
}

char upper(int32_t c)
{
    return static_cast<char>((c >= 'a' && c <= 'z') ? c - 0x20 : c);
}

// PL, TS, BS, HP and FP: the number, or the default when it is missing or out of range.
int32_t numberOr(int32_t fallback, bool outOfRange(int32_t))
{
    const int32_t n = GetNumber();
    return (state.CarryFlag || outOfRange(n)) ? fallback : n;
}

void requestPageBreak()
{
    state.RegX = kLineFeeds;
    SkipCommand();
    state.RegA = kLineFeeds;
    state.CarryFlag = true;
}

// DH and DF: the line from the command's end up to the next CR is the header (footer) text.
int32_t recordLine()
{
    SkipCommand();
    const int32_t from = state.InputPointer;
    while (state.InputPointer < gSize && byteAt(state.InputPointer) != 0x0D)
        ++state.InputPointer;
    return from;
}

// Runs one recorded deferred command. Only deferred commands are ever recorded; the check
// keeps a stale entry from running text that is no deferred command.
void runDeferred()
{
    if (byteAt(state.InputPointer) != 0x02)
        return;
    int32_t option = 0;
    std::string cmd;
    FindCommand(option, cmd);
    if (state.CarryFlag || (option & 0x0F) != 3)
        return;
    state.InputPointer += 3;
    CommandType1(cmd);
    SkipCommand();
}

} // namespace

// ---- Formatter state, command table and command effects ----

std::array<cmdTable, 40> commandTable()
{
    std::array<cmdTable, 40> rows{};
    for (std::size_t row = 1; row < rows.size(); ++row)
        rows[row] = cmdTable{kCommands[row - 1].cmd, kCommands[row - 1].option};
    return rows;
}

void DoInit()
{
    state = State{};
}

int32_t LinesLeft()
{
    return state.PageLength - state.BottomSpace;
}

void FindCommand(int32_t &option, std::string &cmd)
{
    const int32_t b1 = byteAt(state.InputPointer + 1);
    if (state.InputPointer + 1 >= gSize || b1 < 0x20) {
        state.CarryFlag = true;
        return;
    }
    // A code cut short by the document's end is the one character there is.
    std::string code(1, upper(b1));
    if (state.InputPointer + 2 < gSize)
        code.push_back(upper(byteAt(state.InputPointer + 2)));
    for (std::size_t row = 1; row < state.table.size(); ++row) {
        const std::string &c = state.table[row].cmd;
        if (!c.empty() && code.size() >= c.size() && code.compare(0, c.size(), c) == 0) {
            cmd = c;
            option = state.table[row].option;
            state.CarryFlag = false;
            return;
        }
    }
    if (messageHook && *messageHook)
        (*messageHook)("Unrecognised Command " + code);
    state.CarryFlag = true;
}

void SubCommand(int32_t option, const std::string &cmd)
{
    const int32_t kind = option & 0x0F;
    if (kind == 3) {
        int32_t sp = state.StackPointer;
        const bool marked = bufferAt(state.OutputPointer) >= 0x80;
        if (!marked && sp != 0)
            ++sp;
        // A line holds as many deferred commands as the stack has room for; the rest are
        // passed over, and a position is marked only when its group was recorded.
        if (sp + 1 < kStackEntries) {
            state.Stack[static_cast<std::size_t>(sp)].InputPointer = state.InputPointer;
            state.Stack[static_cast<std::size_t>(sp + 1)].InputPointer = 0;
            state.StackPointer = sp + 1;
            putByte(state.OutputPointer, bufferAt(state.OutputPointer) | 0x80);
        }
        ++state.InputPointer;
        SkipCommand();
        state.CarryFlag = false;
        return;
    }
    if (kind == 2) {
        if ((option & 0x80) != 0 || state.OutputPointer == state.CurIndent) {
            state.InputPointer += 3;
            CommandType1(cmd);
            return;
        }
        SkipCommand();
        state.RegA = kPostponed;
        state.CarryFlag = true;
        return;
    }
    state.InputPointer += 3;
    CommandType1(cmd);
    SkipCommand();
}

void CommandType1(const std::string &cmd)
{
    const bool lineStart = state.OutputPointer == state.CurIndent;
    if (cmd == "IN" || cmd == "TI" || cmd == "CI") {
        int32_t v = 0;
        if (cmd != "CI") {
            v = GetNumber();
            if (state.CarryFlag || v + 10 >= state.LineLength)
                v = 0;
        }
        if (lineStart)
            PadSpaces(v);
        if (cmd == "IN")
            state.Indent = v;
        else if (cmd == "CI")
            state.Indent = 0;
        else
            SkipCommand();
    } else if (cmd == "FL") {
        state.FLValue = GetNumber();
    } else if (cmd == "LL") {
        const int32_t n = GetNumber();
        if (state.CarryFlag || n == 0 || (n - 1) - state.Indent < 10)
            state.LineLength = 70;
        else
            state.LineLength = std::min(n, kLastPosition); // a line has no position past 255
    } else if (cmd == "PL") {
        state.PageLength = numberOr(66, [](int32_t n) { return n < 10; });
    } else if (cmd == "TS") {
        state.TopSpace = numberOr(6, [](int32_t n) { return n >= 80; });
    } else if (cmd == "BS") {
        state.BottomSpace = numberOr(6, [](int32_t n) { return n >= 80; });
    } else if (cmd == "HP") {
        state.HeadingPosition = numberOr(2, [](int32_t n) { return n >= 80; });
    } else if (cmd == "FP") {
        state.FootingPosition = numberOr(2, [](int32_t n) { return n >= 80; });
    } else if (cmd == "LS") {
        const int32_t n = GetNumber();
        state.LineSpacing = state.CarryFlag ? 1 : n;
    } else if (cmd == "CE") {
        const int32_t n = GetNumber();
        state.CentreValue = state.CarryFlag ? 1 : n;
        state.OutputPointer = 0;
        state.CurIndent = 0;
        state.CentreMode = true;
        SkipCommand();
    } else if (cmd == "FI") {
        state.OutputPointer = 0;
        state.CurIndent = 0;
        state.FullyIndentMode = true;
        SkipCommand();
    } else if (cmd == "SP") {
        const int32_t n = GetNumber();
        if (state.CarryFlag) {
            SkipCommand();
        } else {
            state.RegX = n;
            SkipCommand();
            if (n != 0) {
                state.RegA = kLineFeeds;
                state.CarryFlag = true;
            }
        }
    } else if (cmd == "BP") {
        if (state.EnablePaging)
            requestPageBreak();
        else
            SkipCommand();
    } else if (cmd == "CP") {
        const int32_t n = GetNumber();
        if (!state.CarryFlag && state.LineNumber + n - 1 > LinesLeft())
            requestPageBreak();
        else
            SkipCommand();
    } else if (cmd == "PN") {
        const int32_t n = GetNumber();
        if (!state.CarryFlag)
            state.PageNumber = n;
    } else if (cmd == "LM") {
        const int32_t n = GetNumber();
        if (!state.CarryFlag)
            state.FLValue = n;
    } else if (cmd == "PC") {
        const int32_t c = byteAt(state.InputPointer);
        state.PadCharacter = (c < 0x20 || c > 0x7E) ? 0x7C : c;
    } else if (cmd == "DH") {
        state.HeaderPointer = recordLine();
    } else if (cmd == "DF") {
        state.FooterPointer = recordLine();
    } else if (cmd == "JO") {
        state.Justify = true;
    } else if (cmd == "NJ") {
        state.Justify = false;
    } else if (cmd == "SS") {
        state.LineSpacing = 1;
    } else if (cmd == "CO") {
        state.EnablePaging = false;
    } else if (cmd == "EP") {
        state.EnablePaging = true;
    } else if (cmd == "DT") {
        for (std::size_t i = 1;;) {
            const int32_t n = GetNumber();
            if (state.CarryFlag) {
                state.TabStops = kDefaultTabStops;
                return;
            }
            state.TabStops[i] = n;
            if (++i == 12)
                return;
            GetNextChar();
            if (!state.CarryFlag)
                return;
        }
    } else if (cmd == "OC") {
        for (;;) {
            GetNumber();
            if (state.CarryFlag)
                return;
            state.InputPointer += state.RegY;
            GetNextChar();
            if (!state.CarryFlag)
                return;
        }
    } else if (cmd == "GF") {
        // The named file is never read: only the scan to the closing quote is kept.
        ++state.InputPointer;
        state.RegY = 0;
        while (state.InputPointer + state.RegY < gSize && byteAt(state.InputPointer + state.RegY) != 0x22)
            ++state.RegY;
    } else if (cmd == "DP") {
        const int32_t n = GetNumber();
        state.PoundSign = state.CarryFlag ? 0x60 : n;
    } else if (cmd == "PP") {
        // The number goes on past the line length; digits past the line's last position are
        // dropped.
        for (const char digit : std::to_string(state.PageNumber)) {
            if (state.OutputPointer >= kLastPosition)
                break;
            ++state.OutputPointer;
            putByte(state.OutputPointer, digit);
        }
        state.CarryFlag = false;
    } else if (cmd == "US") {
        state.Underline = true;
    } else if (cmd == "UE") {
        state.Underline = false;
    } else if (cmd == "DS") {
        state.DoubleStrike = true;
    } else if (cmd == "DE") {
        state.DoubleStrike = false;
    } else if (cmd == "EM" || cmd == "DM" || cmd == "ES" || cmd == "*") {
        SkipCommand();
    }
}

void EmbeddedCommandSequence()
{
    const int32_t kept = state.InputPointer;
    if (state.StackPointer >= 0 && state.StackPointer < kStackEntries) {
        // A group's first entry always runs (0 is an introducer at the document's start).
        do {
            state.InputPointer = state.Stack[static_cast<std::size_t>(state.StackPointer)].InputPointer;
            runDeferred();
            ++state.StackPointer;
        } while (state.StackPointer < kStackEntries &&
                 state.Stack[static_cast<std::size_t>(state.StackPointer)].InputPointer != 0);
    }
    ++state.StackPointer;
    state.InputPointer = kept;
}

void SkipCommand()
{
    do
        GetNextChar();
    while (state.CarryFlag);
}

void GetNextChar()
{
    // The look-ahead is not wrapped at 256: a command ends at its terminator or the
    // document's end however far away they are, so the scan always ends.
    for (int64_t p = state.InputPointer;; ++p) {
        if (p >= gSize) {
            state.InputPointer = static_cast<int32_t>(p);
            state.CarryFlag = false;
            return;
        }
        state.RegA = byteAt(p);
        if (state.RegA == 0x07 || state.RegA == 0x0D) {
            state.InputPointer = static_cast<int32_t>(p);
            state.CarryFlag = false;
            return;
        }
        if (state.RegA == 0x02) {
            state.InputPointer = static_cast<int32_t>(p - 1);
            state.CarryFlag = false;
            return;
        }
        if (state.RegA == 0x2C) {
            state.InputPointer = static_cast<int32_t>(p + 1);
            state.CarryFlag = true;
            return;
        }
    }
}

int32_t GetNumber()
{
    state.RegY = 0;
    int32_t n = GetDigit();
    if (state.CarryFlag)
        return 0;
    for (state.RegY = 1; state.RegY <= 2; ++state.RegY) {
        const int32_t d = GetDigit();
        if (state.CarryFlag) {
            state.CarryFlag = false;
            return n;
        }
        n = n * 10 + d;
        if (state.RegY == 2)
            break;
    }
    state.CarryFlag = false;
    return n;
}

int32_t GetDigit()
{
    const int32_t b = byteAt(static_cast<int64_t>(state.InputPointer) + state.RegY);
    if (b < 0x30 || b > 0x39) {
        state.CarryFlag = true;
        return 0;
    }
    state.CarryFlag = false;
    return b & 0x0F;
}

void PadSpaces(int32_t n)
{
    // y counts in 8 bits, so n = 0 runs through all 256 values before it matches.
    int32_t y = 1;
    for (;;) {
        putByte(static_cast<int64_t>(state.OutputPointer) + y, 0x20);
        if (y == n) {
            state.OutputPointer = n;
            state.CurIndent = n;
            return;
        }
        y = (y + 1) & 0xFF;
        if (y == 1) { // n outside 0..255: no line has such an indent
            state.OutputPointer = state.CurIndent = std::clamp(n, 0, kLastPosition);
            return;
        }
    }
}

// ---- Line layout and page output ----

void ProcessChar()
{
    for (;;) {
        if (state.InputPointer + 1 >= gSize) {
            state.InputPointer = gSize;
            state.RegA = kEndOfDocument;
            state.CarryFlag = true;
            return;
        }
        ++state.InputPointer;
        state.RegA = byteAt(state.InputPointer);
        switch (state.RegA) {
        case 0x8D:
        case 0x7F:
            continue;
        case 0x20:
        case 0xAC:
            ProcessSpace();
            return;
        case 0x02:
            ProcessCommand();
            if (state.CarryFlag)
                return;
            continue;
        case 0x0D:
        case kEndOfDocument:
            state.CarryFlag = true;
            return;
        default:
            state.CarryFlag = false;
            return;
        }
    }
}

void ProcessSpace()
{
    state.TempInputPointer = state.InputPointer;
    state.TempOutputPointer = state.OutputPointer;
    state.CarryFlag = false;
}

void ProcessCommand()
{
    int32_t option = 0;
    std::string cmd;
    FindCommand(option, cmd);
    if (!state.CarryFlag) {
        SubCommand(option, cmd);
        return;
    }
    ++state.InputPointer;
    SkipCommand();
}

void PrepareLine()
{
    state.OutputPointer = 0;
    state.TempOutputPointer = 0;
    state.StackPointer = 0;
    const int32_t t = std::clamp(state.CentreMode ? 0 : state.Indent, 0, kLastPosition);
    for (int32_t p = 0; p <= t; ++p)
        putByte(p, 0x20);
    state.CurIndent = t;
    state.OutputPointer = t;
    const int32_t lineStart = state.InputPointer;

    for (;;) {
        ProcessChar();
        if (state.CarryFlag)
            return;
        if (state.RegA == 0xDD) {
            const int32_t next = (state.OutputPointer + 1) & 0xFF;
            for (std::size_t i = 1; i <= 11; ++i) {
                const int32_t stop = state.TabStops[i];
                if (stop > kLastPosition) // no line reaches it
                    continue;
                if (next < stop) {
                    for (int32_t p = next; p < stop; ++p)
                        putByte(p, state.PadCharacter);
                    state.OutputPointer = stop - 1;
                    ProcessSpace();
                    break;
                }
                if (next == stop)
                    break;
            }
            continue;
        }
        state.RegA &= 0x7F;
        if (state.OutputPointer < state.LineLength) {
            state.OutputPointer = (state.OutputPointer + 1) & 0xFF;
            putByte(state.OutputPointer, state.RegA);
            continue;
        }
        // The line is full.
        state.CarryFlag = false;
        if (state.RegA == 0x20)
            return;
        if (state.TempOutputPointer != 0) {
            state.InputPointer = state.TempInputPointer;
            state.OutputPointer = state.TempOutputPointer;
            return;
        }
        if (state.InputPointer - 1 > lineStart) {
            --state.InputPointer;
            return;
        }
        // Not even one character fits after the indent (an indent kept from a longer line
        // length): reading it again would never end, so it stands past the line length.
        if (state.OutputPointer < kLastPosition) {
            ++state.OutputPointer;
            putByte(state.OutputPointer, state.RegA);
        }
        return;
    }
}

void FormatOutputBuffer()
{
    if (state.FullyIndentMode && state.CarryFlag && state.RegA == 0x0D) {
        FullyIndentLine();
        state.FullyIndentMode = false;
    } else if (state.CentreMode && state.CarryFlag && state.RegA == 0x0D) {
        CentreLine();
    } else if (state.Justify && !state.CarryFlag) {
        JustifyLine();
    }
}

void MoveOutputBuffer(int32_t position)
{
    for (int32_t p = state.OutputPointer; p > position; --p)
        putByte(p + 1, bufferAt(p));
    putByte(position + 1, 0x20);
    ++state.OutputPointer;
}

namespace
{

// Moves the line n positions right behind n blanks. A line already longer than the line
// length (a tab filling or a page number) gives n below 1 and stays as it is.
void insertLeadingBlanks(int32_t n)
{
    for (int32_t k = 0; k < n; ++k)
        MoveOutputBuffer(k);
}

} // namespace

void CentreLine()
{
    insertLeadingBlanks((state.LineLength - state.OutputPointer) / 2);
}

void FullyIndentLine()
{
    insertLeadingBlanks(state.LineLength - state.OutputPointer);
}

void JustifyLine()
{
    while (state.OutputPointer != state.CurIndent && state.OutputPointer > 0 &&
           bufferAt(state.OutputPointer) == 0x20)
        --state.OutputPointer;
    if (state.OutputPointer == state.CurIndent)
        return;
    if (state.OutputPointer >= state.LineLength)
        return;
    state.JustifyDirection = state.JustifyDirection == 0 ? 1 : 0;
    const bool rightward = state.JustifyDirection == 1;
    for (;;) {
        // One pass widens every gap once, from the leftmost or from the rightmost.
        bool inserted = false;
        int32_t previous = 0x20;
        for (int32_t p = rightward ? state.CurIndent : state.OutputPointer;
             rightward ? p < state.OutputPointer : p > state.CurIndent; p += rightward ? 1 : -1) {
            const int32_t b = bufferAt(p);
            if (b == 0x20 && previous != 0x20) {
                MoveOutputBuffer(p);
                inserted = true;
                if (state.OutputPointer >= state.LineLength)
                    return;
            }
            previous = b;
        }
        if (!inserted)
            return;
    }
}

void DisplayOutputBuffer()
{
    for (int32_t i = 0; i < state.FLValue && !outputFull(); ++i)
        DisplayCharacter(0x20);
    state.StackPointer = 0;
    if (bufferAt(0) & 0x80)
        EmbeddedCommandSequence();
    for (int32_t i = 1; i <= state.OutputPointer && !outputFull(); ++i) {
        const int32_t b = bufferAt(i);
        DisplayCharacter(b & 0x7F);
        if (b & 0x80)
            EmbeddedCommandSequence();
    }
}

void DisplayCharacter(int32_t code)
{
    int32_t shown = code;
    if (code == 0x60) {
        // The pound code is sent as the byte the printer would get; a control code other
        // than CR has no character to show.
        shown = state.PoundSign & 0xFF;
        if ((shown < 0x20 && shown != 0x0D) || (shown >= 0x7F && shown < 0xA0))
            return;
    } else if ((code < 0x20 || code > 0x7E) && code != 0x0D) {
        return;
    } else if (code == state.PadCharacter) {
        shown = 0x20;
    }
    if (outputFull() || !output)
        return;
    const char c = static_cast<char>(shown);
    output->ShowData(std::string_view(&c, 1), Render::Style{state.DoubleStrike, state.Underline});
    --outputLeft;
}

void DisplayCR()
{
    DisplayCharacter(0x0D);
    ++state.LineNumber;
    state.CarryFlag = state.LineNumber <= LinesLeft();
}

namespace
{

// The header and footer blocks: lines CRs with the text line at position.
void displayBlock(int32_t lines, int32_t position, int32_t pointer)
{
    for (int32_t j = 0; j < lines && !outputFull(); ++j) {
        if (j == position) {
            const int32_t kept = state.InputPointer;
            state.InputPointer = pointer;
            if (pointer != -1) {
                PrepareLine();
                FormatOutputBuffer();
                DisplayOutputBuffer();
            }
            state.InputPointer = kept;
            state.CentreMode = false;
            state.FullyIndentMode = false;
        }
        DisplayCR();
    }
}

// The four stages of a page: page start, next line, line finish, line ends.
void mainLoop()
{
    enum class Stage { PageStart, NextLine, Finish, LineEnds };
    Stage stage = Stage::PageStart;
    // Line ends still owed after a line. Kept apart from RegY, which the deferred OC and GF
    // commands replayed while the line is displayed use for their own scanning.
    int32_t owed = 0;
    while (!outputFull()) {
        switch (stage) {
        case Stage::PageStart: {
            const int32_t kept = state.InputPointer;
            PrepareLine();
            state.InputPointer = kept;
            state.LineNumber = 1;
            stage = Stage::NextLine;
            break;
        }
        case Stage::NextLine:
            if (state.EnablePaging && state.LineNumber == 1)
                DisplayHeader();
            PrepareLine();
            if (state.CarryFlag && state.RegA == kLineFeeds) {
                // The text before SP, BP or CP, unaligned, then the line ends it asked for.
                owed = state.RegX;
                DisplayOutputBuffer();
                if (owed != 0) {
                    stage = Stage::LineEnds;
                    break;
                }
                state.CarryFlag = true;
            }
            stage = Stage::Finish;
            break;
        case Stage::Finish: {
            FormatOutputBuffer();
            // Read before the display: deferred commands replayed there change the registers.
            const bool last = state.CarryFlag && state.RegA == kEndOfDocument;
            DisplayOutputBuffer();
            if (last)
                return; // the last line gets no line end and the last page no footer
            if (state.CentreMode && --state.CentreValue == 0)
                state.CentreMode = false;
            owed = state.LineSpacing;
            stage = Stage::LineEnds;
            break;
        }
        case Stage::LineEnds:
            DisplayCR();
            if (!state.CarryFlag) {
                DisplayFooter();
                ++state.PageNumber;
                stage = Stage::PageStart;
            } else if (--owed == 0) {
                stage = Stage::NextLine;
            }
            break;
        }
    }
}

} // namespace

void DisplayHeader()
{
    displayBlock(state.TopSpace, state.HeadingPosition, state.HeaderPointer);
}

void DisplayFooter()
{
    displayBlock(state.BottomSpace, state.FootingPosition, state.FooterPointer);
}

// ---- Entry ----

bool isWordwiseDocument(std::string_view load, std::string_view exec)
{
    const auto isAllF = [](std::string_view s) {
        return s.size() == 8 && std::all_of(s.begin(), s.end(), [](char c) { return c == 'F' || c == 'f'; });
    };
    return isAllF(load) && isAllF(exec);
}

std::span<const uint8_t> documentInImage(std::span<const uint8_t> image, int64_t offset, int64_t size)
{
    const auto imageSize = static_cast<int64_t>(image.size());
    if (offset < 0 || offset >= imageSize || size <= 0)
        return {};
    return image.subspan(static_cast<std::size_t>(offset),
                         static_cast<std::size_t>(std::min(size, imageSize - offset)));
}

bool format(std::span<const uint8_t> doc, Render::Sink &sink, const MessageFn &message,
            std::size_t outputLimit)
{
    if (running)
        return false;
    // Bold and underline belong to this document alone: cleared when it ends too, so
    // nothing of it carries into a later view.
    struct Session {
        Session(std::span<const uint8_t> doc, Render::Sink &sink, const MessageFn &message, std::size_t limit)
        {
            running = true;
            document = doc.first(std::min<std::size_t>(doc.size(), std::numeric_limits<int32_t>::max()));
            gSize = static_cast<int32_t>(document.size());
            output = &sink;
            messageHook = &message;
            outputLeft = limit;
        }
        ~Session()
        {
            state.Underline = false;
            state.DoubleStrike = false;
            document = {};
            gSize = 0;
            output = nullptr;
            messageHook = nullptr;
            running = false;
        }
    } session(doc, sink, message, outputLimit);
    DoInit();
    mainLoop();
    return true;
}

bool showWordwise(std::span<const uint8_t> image, int64_t offset, int64_t size, std::string_view load,
                  std::string_view exec, Render::Sink &sink, const MessageFn &message)
{
    if (!isWordwiseDocument(load, exec)) {
        sink.ShowData(kNotWordwise);
        return false;
    }
    return format(documentInImage(image, offset, size), sink, message);
}

} // namespace WordWise
