#include "viewers/render/wordwise.h"

#include <algorithm>
#include <limits>

namespace WordWise
{

int32_t gSize = 0;

int32_t InputPointer = -1;
int32_t LineNumber = 0;
int32_t PageNumber = 1;
int32_t LineLength = 70;
int32_t PageLength = 66;
int32_t TopSpace = 6;
int32_t BottomSpace = 6;
int32_t HeadingPosition = 2;
int32_t FootingPosition = 2;
int32_t HeaderPointer = -1;
int32_t FooterPointer = -1;
bool EnablePaging = false;
int32_t LineSpacing = 1;
int32_t Indent = 0;
int32_t CurIndent = 0;
int32_t FLValue = 0;
bool CentreMode = false;
int32_t CentreValue = 1;
bool FullyIndentMode = false;
bool Justify = false;
int32_t JustifyDirection = 0;
int32_t PadCharacter = 0x7C;
int32_t PoundSign = 0x60;
std::array<int32_t, 12> TabStops{};
bool Underline = false;
bool DoubleStrike = false;
std::array<uint8_t, kOutputBufferSize> OutputBuffer{};
int32_t OutputPointer = 0;
int32_t StackPointer = 0;
std::array<clsStack, kStackEntries> Stack{};
std::array<cmdTable, 40> table{};
int32_t TempInputPointer = 0;
int32_t TempOutputPointer = 0;
int32_t RegA = 0;
int32_t RegX = 0;
int32_t RegY = 0;
bool CarryFlag = false;

namespace
{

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
        OutputBuffer[static_cast<std::size_t>(position)] = static_cast<uint8_t>(value);
}

int32_t bufferAt(int64_t position)
{
    return (position >= 0 && position < kOutputBufferSize) ? OutputBuffer[static_cast<std::size_t>(position)]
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

void setDefaultTabStops()
{
    for (int i = 1; i <= 11; ++i)
        TabStops[static_cast<std::size_t>(i)] = 10 * i;
}

// PL, TS, BS, HP and FP: the number, or the default when it is missing or out of range.
int32_t numberOr(int32_t fallback, bool outOfRange(int32_t))
{
    const int32_t n = GetNumber();
    return (CarryFlag || outOfRange(n)) ? fallback : n;
}

void requestPageBreak()
{
    RegX = kLineFeeds;
    SkipCommand();
    RegA = kLineFeeds;
    CarryFlag = true;
}

// DH and DF: the line from the command's end up to the next CR is the header (footer) text.
int32_t recordLine()
{
    SkipCommand();
    const int32_t from = InputPointer;
    while (InputPointer < gSize && byteAt(InputPointer) != 0x0D)
        ++InputPointer;
    return from;
}

// Runs one recorded deferred command. Only deferred commands are ever recorded; the check
// keeps a stale entry from running text that is no deferred command.
void runDeferred()
{
    if (byteAt(InputPointer) != 0x02)
        return;
    int32_t option = 0;
    std::string cmd;
    FindCommand(option, cmd);
    if (CarryFlag || (option & 0x0F) != 3)
        return;
    InputPointer += 3;
    CommandType1(cmd);
    SkipCommand();
}

} // namespace

// ---- Formatter state, command table and command effects ----

void DoInit()
{
    InputPointer = -1;
    LineNumber = 0;
    PageNumber = 1;
    LineLength = 70;
    PageLength = 66;
    TopSpace = 6;
    BottomSpace = 6;
    HeadingPosition = 2;
    FootingPosition = 2;
    HeaderPointer = -1;
    FooterPointer = -1;
    EnablePaging = false;
    LineSpacing = 1;
    Indent = 0;
    CurIndent = 0;
    FLValue = 0;
    CentreMode = false;
    CentreValue = 1;
    FullyIndentMode = false;
    Justify = false;
    JustifyDirection = 0;
    PadCharacter = 0x7C;
    PoundSign = 0x60;
    Underline = false;
    DoubleStrike = false;
    OutputPointer = 0;
    StackPointer = 0;
    TabStops.fill(0);
    setDefaultTabStops();
    OutputBuffer.fill(0);
    Stack.fill(clsStack{});
    table[0] = cmdTable{};
    for (std::size_t row = 1; row < table.size(); ++row)
        table[row] = cmdTable{kCommands[row - 1].cmd, kCommands[row - 1].option};
}

int32_t LinesLeft()
{
    return PageLength - BottomSpace;
}

void FindCommand(int32_t &option, std::string &cmd)
{
    const int32_t b1 = byteAt(InputPointer + 1);
    if (InputPointer + 1 >= gSize || b1 < 0x20) {
        CarryFlag = true;
        return;
    }
    // A code cut short by the document's end is the one character there is.
    std::string code(1, upper(b1));
    if (InputPointer + 2 < gSize)
        code.push_back(upper(byteAt(InputPointer + 2)));
    for (std::size_t row = 1; row < table.size(); ++row) {
        const std::string &c = table[row].cmd;
        if (!c.empty() && code.size() >= c.size() && code.compare(0, c.size(), c) == 0) {
            cmd = c;
            option = table[row].option;
            CarryFlag = false;
            return;
        }
    }
    if (messageHook && *messageHook)
        (*messageHook)("Unrecognised Command " + code);
    CarryFlag = true;
}

void SubCommand(int32_t option, const std::string &cmd)
{
    const int32_t kind = option & 0x0F;
    if (kind == 3) {
        int32_t sp = StackPointer;
        const bool marked = bufferAt(OutputPointer) >= 0x80;
        if (!marked && sp != 0)
            ++sp;
        // A line holds as many deferred commands as the stack has room for; the rest are
        // passed over, and a position is marked only when its group was recorded.
        if (sp + 1 < kStackEntries) {
            Stack[static_cast<std::size_t>(sp)].InputPointer = InputPointer;
            Stack[static_cast<std::size_t>(sp + 1)].InputPointer = 0;
            StackPointer = sp + 1;
            putByte(OutputPointer, bufferAt(OutputPointer) | 0x80);
        }
        ++InputPointer;
        SkipCommand();
        CarryFlag = false;
        return;
    }
    if (kind == 2) {
        if ((option & 0x80) != 0 || OutputPointer == CurIndent) {
            InputPointer += 3;
            CommandType1(cmd);
            return;
        }
        SkipCommand();
        RegA = kPostponed;
        CarryFlag = true;
        return;
    }
    InputPointer += 3;
    CommandType1(cmd);
    SkipCommand();
}

void CommandType1(const std::string &cmd)
{
    const bool lineStart = OutputPointer == CurIndent;
    if (cmd == "IN" || cmd == "TI" || cmd == "CI") {
        int32_t v = 0;
        if (cmd != "CI") {
            v = GetNumber();
            if (CarryFlag || v + 10 >= LineLength)
                v = 0;
        }
        if (lineStart)
            PadSpaces(v);
        if (cmd == "IN")
            Indent = v;
        else if (cmd == "CI")
            Indent = 0;
        else
            SkipCommand();
    } else if (cmd == "FL") {
        FLValue = GetNumber();
    } else if (cmd == "LL") {
        const int32_t n = GetNumber();
        if (CarryFlag || n == 0 || (n - 1) - Indent < 10)
            LineLength = 70;
        else
            LineLength = std::min(n, kLastPosition); // a line has no position past 255
    } else if (cmd == "PL") {
        PageLength = numberOr(66, [](int32_t n) { return n < 10; });
    } else if (cmd == "TS") {
        TopSpace = numberOr(6, [](int32_t n) { return n >= 80; });
    } else if (cmd == "BS") {
        BottomSpace = numberOr(6, [](int32_t n) { return n >= 80; });
    } else if (cmd == "HP") {
        HeadingPosition = numberOr(2, [](int32_t n) { return n >= 80; });
    } else if (cmd == "FP") {
        FootingPosition = numberOr(2, [](int32_t n) { return n >= 80; });
    } else if (cmd == "LS") {
        const int32_t n = GetNumber();
        LineSpacing = CarryFlag ? 1 : n;
    } else if (cmd == "CE") {
        const int32_t n = GetNumber();
        CentreValue = CarryFlag ? 1 : n;
        OutputPointer = 0;
        CurIndent = 0;
        CentreMode = true;
        SkipCommand();
    } else if (cmd == "FI") {
        OutputPointer = 0;
        CurIndent = 0;
        FullyIndentMode = true;
        SkipCommand();
    } else if (cmd == "SP") {
        const int32_t n = GetNumber();
        if (CarryFlag) {
            SkipCommand();
        } else {
            RegX = n;
            SkipCommand();
            if (n != 0) {
                RegA = kLineFeeds;
                CarryFlag = true;
            }
        }
    } else if (cmd == "BP") {
        if (EnablePaging)
            requestPageBreak();
        else
            SkipCommand();
    } else if (cmd == "CP") {
        const int32_t n = GetNumber();
        if (!CarryFlag && LineNumber + n - 1 > LinesLeft())
            requestPageBreak();
        else
            SkipCommand();
    } else if (cmd == "PN") {
        const int32_t n = GetNumber();
        if (!CarryFlag)
            PageNumber = n;
    } else if (cmd == "LM") {
        const int32_t n = GetNumber();
        if (!CarryFlag)
            FLValue = n;
    } else if (cmd == "PC") {
        const int32_t c = byteAt(InputPointer);
        PadCharacter = (c < 0x20 || c > 0x7E) ? 0x7C : c;
    } else if (cmd == "DH") {
        HeaderPointer = recordLine();
    } else if (cmd == "DF") {
        FooterPointer = recordLine();
    } else if (cmd == "JO") {
        Justify = true;
    } else if (cmd == "NJ") {
        Justify = false;
    } else if (cmd == "SS") {
        LineSpacing = 1;
    } else if (cmd == "CO") {
        EnablePaging = false;
    } else if (cmd == "EP") {
        EnablePaging = true;
    } else if (cmd == "DT") {
        for (std::size_t i = 1;;) {
            const int32_t n = GetNumber();
            if (CarryFlag) {
                setDefaultTabStops();
                return;
            }
            TabStops[i] = n;
            if (++i == 12)
                return;
            GetNextChar();
            if (!CarryFlag)
                return;
        }
    } else if (cmd == "OC") {
        for (;;) {
            GetNumber();
            if (CarryFlag)
                return;
            InputPointer += RegY;
            GetNextChar();
            if (!CarryFlag)
                return;
        }
    } else if (cmd == "GF") {
        // The named file is never read: only the scan to the closing quote is kept.
        ++InputPointer;
        RegY = 0;
        while (InputPointer + RegY < gSize && byteAt(InputPointer + RegY) != 0x22)
            ++RegY;
    } else if (cmd == "DP") {
        const int32_t n = GetNumber();
        PoundSign = CarryFlag ? 0x60 : n;
    } else if (cmd == "PP") {
        // The number goes on past the line length; digits past the line's last position are
        // dropped.
        for (const char digit : std::to_string(PageNumber)) {
            if (OutputPointer >= kLastPosition)
                break;
            ++OutputPointer;
            putByte(OutputPointer, digit);
        }
        CarryFlag = false;
    } else if (cmd == "US") {
        Underline = true;
    } else if (cmd == "UE") {
        Underline = false;
    } else if (cmd == "DS") {
        DoubleStrike = true;
    } else if (cmd == "DE") {
        DoubleStrike = false;
    } else if (cmd == "EM" || cmd == "DM" || cmd == "ES" || cmd == "*") {
        SkipCommand();
    }
}

void EmbeddedCommandSequence()
{
    const int32_t kept = InputPointer;
    if (StackPointer >= 0 && StackPointer < kStackEntries) {
        // A group's first entry always runs (0 is an introducer at the document's start).
        do {
            InputPointer = Stack[static_cast<std::size_t>(StackPointer)].InputPointer;
            runDeferred();
            ++StackPointer;
        } while (StackPointer < kStackEntries &&
                 Stack[static_cast<std::size_t>(StackPointer)].InputPointer != 0);
    }
    ++StackPointer;
    InputPointer = kept;
}

void SkipCommand()
{
    do
        GetNextChar();
    while (CarryFlag);
}

void GetNextChar()
{
    // The look-ahead is not wrapped at 256: a command ends at its terminator or the
    // document's end however far away they are, so the scan always ends.
    for (int64_t p = InputPointer;; ++p) {
        if (p >= gSize) {
            InputPointer = static_cast<int32_t>(p);
            CarryFlag = false;
            return;
        }
        RegA = byteAt(p);
        if (RegA == 0x07 || RegA == 0x0D) {
            InputPointer = static_cast<int32_t>(p);
            CarryFlag = false;
            return;
        }
        if (RegA == 0x02) {
            InputPointer = static_cast<int32_t>(p - 1);
            CarryFlag = false;
            return;
        }
        if (RegA == 0x2C) {
            InputPointer = static_cast<int32_t>(p + 1);
            CarryFlag = true;
            return;
        }
    }
}

int32_t GetNumber()
{
    RegY = 0;
    int32_t n = GetDigit();
    if (CarryFlag)
        return 0;
    for (RegY = 1; RegY <= 2; ++RegY) {
        const int32_t d = GetDigit();
        if (CarryFlag) {
            CarryFlag = false;
            return n;
        }
        n = n * 10 + d;
        if (RegY == 2)
            break;
    }
    CarryFlag = false;
    return n;
}

int32_t GetDigit()
{
    const int32_t b = byteAt(static_cast<int64_t>(InputPointer) + RegY);
    if (b < 0x30 || b > 0x39) {
        CarryFlag = true;
        return 0;
    }
    CarryFlag = false;
    return b & 0x0F;
}

void PadSpaces(int32_t n)
{
    // y counts in 8 bits, so n = 0 runs through all 256 values before it matches.
    int32_t y = 1;
    for (;;) {
        putByte(static_cast<int64_t>(OutputPointer) + y, 0x20);
        if (y == n) {
            OutputPointer = n;
            CurIndent = n;
            return;
        }
        y = (y + 1) & 0xFF;
        if (y == 1) { // n outside 0..255: no line has such an indent
            OutputPointer = CurIndent = std::clamp(n, 0, kLastPosition);
            return;
        }
    }
}

// ---- Line layout and page output ----

void ProcessChar()
{
    for (;;) {
        if (InputPointer + 1 >= gSize) {
            InputPointer = gSize;
            RegA = kEndOfDocument;
            CarryFlag = true;
            return;
        }
        ++InputPointer;
        RegA = byteAt(InputPointer);
        switch (RegA) {
        case 0x8D:
        case 0x7F:
            continue;
        case 0x20:
        case 0xAC:
            ProcessSpace();
            return;
        case 0x02:
            ProcessCommand();
            if (CarryFlag)
                return;
            continue;
        case 0x0D:
        case kEndOfDocument:
            CarryFlag = true;
            return;
        default:
            CarryFlag = false;
            return;
        }
    }
}

void ProcessSpace()
{
    TempInputPointer = InputPointer;
    TempOutputPointer = OutputPointer;
    CarryFlag = false;
}

void ProcessCommand()
{
    int32_t option = 0;
    std::string cmd;
    FindCommand(option, cmd);
    if (!CarryFlag) {
        SubCommand(option, cmd);
        return;
    }
    ++InputPointer;
    SkipCommand();
}

void PrepareLine()
{
    OutputPointer = 0;
    TempOutputPointer = 0;
    StackPointer = 0;
    const int32_t t = std::clamp(CentreMode ? 0 : Indent, 0, kLastPosition);
    for (int32_t p = 0; p <= t; ++p)
        putByte(p, 0x20);
    CurIndent = t;
    OutputPointer = t;
    const int32_t lineStart = InputPointer;

    for (;;) {
        ProcessChar();
        if (CarryFlag)
            return;
        if (RegA == 0xDD) {
            const int32_t next = (OutputPointer + 1) & 0xFF;
            for (std::size_t i = 1; i <= 11; ++i) {
                const int32_t stop = TabStops[i];
                if (stop > kLastPosition) // no line reaches it
                    continue;
                if (next < stop) {
                    for (int32_t p = next; p < stop; ++p)
                        putByte(p, PadCharacter);
                    OutputPointer = stop - 1;
                    ProcessSpace();
                    break;
                }
                if (next == stop)
                    break;
            }
            continue;
        }
        RegA &= 0x7F;
        if (OutputPointer < LineLength) {
            OutputPointer = (OutputPointer + 1) & 0xFF;
            putByte(OutputPointer, RegA);
            continue;
        }
        // The line is full.
        CarryFlag = false;
        if (RegA == 0x20)
            return;
        if (TempOutputPointer != 0) {
            InputPointer = TempInputPointer;
            OutputPointer = TempOutputPointer;
            return;
        }
        if (InputPointer - 1 > lineStart) {
            --InputPointer;
            return;
        }
        // Not even one character fits after the indent (an indent kept from a longer line
        // length): reading it again would never end, so it stands past the line length.
        if (OutputPointer < kLastPosition) {
            ++OutputPointer;
            putByte(OutputPointer, RegA);
        }
        return;
    }
}

void FormatOutputBuffer()
{
    if (FullyIndentMode && CarryFlag && RegA == 0x0D) {
        FullyIndentLine();
        FullyIndentMode = false;
    } else if (CentreMode && CarryFlag && RegA == 0x0D) {
        CentreLine();
    } else if (Justify && !CarryFlag) {
        JustifyLine();
    }
}

void MoveOutputBuffer(int32_t position)
{
    for (int32_t p = OutputPointer; p > position; --p)
        putByte(p + 1, bufferAt(p));
    putByte(position + 1, 0x20);
    ++OutputPointer;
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
    insertLeadingBlanks((LineLength - OutputPointer) / 2);
}

void FullyIndentLine()
{
    insertLeadingBlanks(LineLength - OutputPointer);
}

void JustifyLine()
{
    while (OutputPointer != CurIndent && OutputPointer > 0 && bufferAt(OutputPointer) == 0x20)
        --OutputPointer;
    if (OutputPointer == CurIndent)
        return;
    if (OutputPointer >= LineLength)
        return;
    JustifyDirection = JustifyDirection == 0 ? 1 : 0;
    const bool rightward = JustifyDirection == 1;
    for (;;) {
        // One pass widens every gap once, from the leftmost or from the rightmost.
        bool inserted = false;
        int32_t previous = 0x20;
        for (int32_t p = rightward ? CurIndent : OutputPointer; rightward ? p < OutputPointer : p > CurIndent;
             p += rightward ? 1 : -1) {
            const int32_t b = bufferAt(p);
            if (b == 0x20 && previous != 0x20) {
                MoveOutputBuffer(p);
                inserted = true;
                if (OutputPointer >= LineLength)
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
    for (int32_t i = 0; i < FLValue && !outputFull(); ++i)
        DisplayCharacter(0x20);
    StackPointer = 0;
    if (bufferAt(0) & 0x80)
        EmbeddedCommandSequence();
    for (int32_t i = 1; i <= OutputPointer && !outputFull(); ++i) {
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
        shown = PoundSign & 0xFF;
        if ((shown < 0x20 && shown != 0x0D) || (shown >= 0x7F && shown < 0xA0))
            return;
    } else if ((code < 0x20 || code > 0x7E) && code != 0x0D) {
        return;
    } else if (code == PadCharacter) {
        shown = 0x20;
    }
    if (outputFull() || !output)
        return;
    const char c = static_cast<char>(shown);
    output->ShowData(std::string_view(&c, 1), Render::Style{DoubleStrike, Underline});
    --outputLeft;
}

void DisplayCR()
{
    DisplayCharacter(0x0D);
    ++LineNumber;
    CarryFlag = LineNumber <= LinesLeft();
}

namespace
{

// The header and footer blocks: lines CRs with the text line at position.
void displayBlock(int32_t lines, int32_t position, int32_t pointer)
{
    for (int32_t j = 0; j < lines && !outputFull(); ++j) {
        if (j == position) {
            const int32_t kept = InputPointer;
            InputPointer = pointer;
            if (pointer != -1) {
                PrepareLine();
                FormatOutputBuffer();
                DisplayOutputBuffer();
            }
            InputPointer = kept;
            CentreMode = false;
            FullyIndentMode = false;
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
            const int32_t kept = InputPointer;
            PrepareLine();
            InputPointer = kept;
            LineNumber = 1;
            stage = Stage::NextLine;
            break;
        }
        case Stage::NextLine:
            if (EnablePaging && LineNumber == 1)
                DisplayHeader();
            PrepareLine();
            if (CarryFlag && RegA == kLineFeeds) {
                // The text before SP, BP or CP, unaligned, then the line ends it asked for.
                owed = RegX;
                DisplayOutputBuffer();
                if (owed != 0) {
                    stage = Stage::LineEnds;
                    break;
                }
                CarryFlag = true;
            }
            stage = Stage::Finish;
            break;
        case Stage::Finish: {
            FormatOutputBuffer();
            // Read before the display: deferred commands replayed there change the registers.
            const bool last = CarryFlag && RegA == kEndOfDocument;
            DisplayOutputBuffer();
            if (last)
                return; // the last line gets no line end and the last page no footer
            if (CentreMode && --CentreValue == 0)
                CentreMode = false;
            owed = LineSpacing;
            stage = Stage::LineEnds;
            break;
        }
        case Stage::LineEnds:
            DisplayCR();
            if (!CarryFlag) {
                DisplayFooter();
                ++PageNumber;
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
    displayBlock(TopSpace, HeadingPosition, HeaderPointer);
}

void DisplayFooter()
{
    displayBlock(BottomSpace, FootingPosition, FooterPointer);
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
            Underline = false;
            DoubleStrike = false;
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
