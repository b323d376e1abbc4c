#pragma once
// WordWise: the Wordwise formatter, which lays a document's text and embedded commands out into
// lines and pages, written in the manner of the 8-bit code it mirrors (results travel in RegA,
// RegX, RegY and CarryFlag).

#include "viewers/render/sink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace WordWise
{

// One row of the command table: the code (two upper-case letters, or "*") and how it runs
// (1 where met; 2 at line start, 130 wherever it stands; 3 deferred to the line's display).
struct cmdTable {
    std::string cmd;
    int32_t option = 0;
};

// One entry of the deferred-command stack: the document index of the command's introducer,
// 0 in the entry that closes a group. OutputPointer is kept beside it and never used.
struct clsStack {
    int32_t InputPointer = 0;
    int32_t OutputPointer = 0;
};

inline constexpr int kStackEntries = 41;
inline constexpr int kOutputBufferSize = 512;

// Tab stop columns 1..11; entry 0 is never used.
inline constexpr std::array<int32_t, 12> kDefaultTabStops = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
// The command table: rows 1..39 in lookup order; row 0 stays empty.
std::array<cmdTable, 40> commandTable();

// The formatter's whole state, with the values DoInit gives it at the start of every preview.
struct State {
    int32_t InputPointer = -1;    // document index of the last byte consumed
    int32_t LineNumber = 0;       // line being written on the current page, from 1
    int32_t PageNumber = 1;       // PN sets it, PP prints it
    int32_t LineLength = 70;      // last line position a character may take (LL)
    int32_t PageLength = 66;      // lines per page, header and footer included (PL)
    int32_t TopSpace = 6;         // lines of the header block (TS)
    int32_t BottomSpace = 6;      // lines of the footer block (BS)
    int32_t HeadingPosition = 2;  // header block line that carries the header text (HP)
    int32_t FootingPosition = 2;  // footer block line that carries the footer text (FP)
    int32_t HeaderPointer = -1;   // document index the header line is laid out from, -1 none (DH)
    int32_t FooterPointer = -1;   // the same for the footer line (DF)
    bool EnablePaging = false;    // header blocks and BP act (EP on, CO off)
    int32_t LineSpacing = 1;      // CRs written after each line (LS, SS)
    int32_t Indent = 0;           // blank positions at the start of each line (IN, CI)
    int32_t CurIndent = 0;        // indent of the line being collected
    int32_t FLValue = 0;          // left margin written before every displayed line (FL, LM)
    bool CentreMode = false;      // lines ended by CR are centred (CE)
    int32_t CentreValue = 1;      // lines still to centre
    bool FullyIndentMode = false; // the next line ended by CR is set flush right (FI)
    bool Justify = false;         // full lines are widened to LineLength (JO, NJ)
    int32_t JustifyDirection = 0; // 0 or 1: the side extra blanks start from; alternates
    int32_t PadCharacter = 0x7C;  // hard blank, also the tab filling; shown as a blank (PC)
    int32_t PoundSign = 0x60;     // character shown for every 0x60 of the text (DP)
    std::array<int32_t, 12> TabStops = kDefaultTabStops;   // tried in index order (DT)
    bool Underline = false;                                // underlined output (US, UE)
    bool DoubleStrike = false;                             // bold output (DS, DE)
    std::array<uint8_t, kOutputBufferSize> OutputBuffer{}; // the line being collected
    int32_t OutputPointer = 0;                             // last filled position of OutputBuffer
    int32_t StackPointer = 0;                              // index into Stack
    std::array<clsStack, kStackEntries> Stack{};           // the deferred-command stack
    std::array<cmdTable, 40> table = commandTable();       // the command table
    int32_t TempInputPointer = 0;  // last break point of the line: the blank's document index
    int32_t TempOutputPointer = 0; // and the last filled position before it, 0 for none
    // Results that travel from one routine to the next in place of return values.
    int32_t RegA = 0;
    int32_t RegX = 0;
    int32_t RegY = 0;
    bool CarryFlag = false;
};

// Formatter state, command table and command effects; they work on the module's one State.
void DoInit();
int32_t LinesLeft();
void FindCommand(int32_t &option, std::string &cmd);
void SubCommand(int32_t option, const std::string &cmd);
void CommandType1(const std::string &cmd);
void EmbeddedCommandSequence();
void SkipCommand();
void GetNextChar();
int32_t GetNumber();
int32_t GetDigit();
void PadSpaces(int32_t n);

// Line layout and page output.
void ProcessChar();
void ProcessSpace();
void ProcessCommand();
void PrepareLine();
void FormatOutputBuffer();
void CentreLine();
void FullyIndentLine();
void JustifyLine();
void MoveOutputBuffer(int32_t position);
void DisplayOutputBuffer();
void DisplayCharacter(int32_t code);
void DisplayCR();
void DisplayHeader();
void DisplayFooter();

// The view's only text for a file whose addresses do not mark a Wordwise document.
inline constexpr std::string_view kNotWordwise = "This does not appear to be a WordWise Document";

// Receives "Unrecognised Command XX" for a code that is not in the table (a modal box in the
// program); it is called each time such a command is read.
using MessageFn = std::function<void(const std::string &text)>;

// A preview stops writing once it has written this many characters: no real document comes
// near it, but a hostile one (huge margins, line spacing and page lengths) could write
// hundreds of megabytes.
inline constexpr std::size_t kOutputLimit = 16 * 1024 * 1024;

// Wordwise documents carry load and execution address FFFFFFFF (any letter case).
bool isWordwiseDocument(std::string_view load, std::string_view exec);

// The document's bytes inside the image: size bytes from offset on, cut where the image ends
// (empty when the offset lies outside it).
std::span<const uint8_t> documentInImage(std::span<const uint8_t> image, int64_t offset, int64_t size);

// Formats the document into the sink, one character at a time, with the bold and underline
// its commands set. Returns false, writing nothing, while another preview is being built
// (the message hook could otherwise start a second one inside the first).
bool format(std::span<const uint8_t> document, Render::Sink &sink, const MessageFn &message = {},
            std::size_t outputLimit = kOutputLimit);

// The view window's Wordwise preview: refuses a file whose addresses are not FFFFFFFF with
// kNotWordwise as the view's only text and returns false; otherwise formats the document
// found at offset in the image (its length cut to the image) and returns true.
bool showWordwise(std::span<const uint8_t> image, int64_t offset, int64_t size, std::string_view load,
                  std::string_view exec, Render::Sink &sink, const MessageFn &message = {});

} // namespace WordWise
