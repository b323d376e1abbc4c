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

// The document being formatted: its length in bytes (byte i is document byte i).
extern int32_t gSize;

// Formatter state; DoInit resets all of it at the start of every preview.
extern int32_t InputPointer;             // document index of the last byte consumed
extern int32_t LineNumber;               // line being written on the current page, from 1
extern int32_t PageNumber;               // PN sets it, PP prints it
extern int32_t LineLength;               // last line position a character may take (LL)
extern int32_t PageLength;               // lines per page, header and footer included (PL)
extern int32_t TopSpace;                 // lines of the header block (TS)
extern int32_t BottomSpace;              // lines of the footer block (BS)
extern int32_t HeadingPosition;          // header block line that carries the header text (HP)
extern int32_t FootingPosition;          // footer block line that carries the footer text (FP)
extern int32_t HeaderPointer;            // document index the header line is laid out from, -1 none (DH)
extern int32_t FooterPointer;            // the same for the footer line (DF)
extern bool EnablePaging;                // header blocks and BP act (EP on, CO off)
extern int32_t LineSpacing;              // CRs written after each line (LS, SS)
extern int32_t Indent;                   // blank positions at the start of each line (IN, CI)
extern int32_t CurIndent;                // indent of the line being collected
extern int32_t FLValue;                  // left margin written before every displayed line (FL, LM)
extern bool CentreMode;                  // lines ended by CR are centred (CE)
extern int32_t CentreValue;              // lines still to centre
extern bool FullyIndentMode;             // the next line ended by CR is set flush right (FI)
extern bool Justify;                     // full lines are widened to LineLength (JO, NJ)
extern int32_t JustifyDirection;         // 0 or 1: the side extra blanks start from; alternates
extern int32_t PadCharacter;             // hard blank, also the tab filling; shown as a blank (PC)
extern int32_t PoundSign;                // character shown for every 0x60 of the text (DP)
extern std::array<int32_t, 12> TabStops; // entries 1..11, tried in index order (DT)
extern bool Underline;                   // underlined output (US, UE)
extern bool DoubleStrike;                // bold output (DS, DE)
extern std::array<uint8_t, kOutputBufferSize> OutputBuffer; // the line being collected
extern int32_t OutputPointer;                               // last filled position of OutputBuffer
extern int32_t StackPointer;                                // index into Stack
extern std::array<clsStack, kStackEntries> Stack;           // the deferred-command stack
extern std::array<cmdTable, 40> table;                      // the command table, rows 1..39
extern int32_t TempInputPointer;  // last break point of the line: the blank's document index
extern int32_t TempOutputPointer; // and the last filled position before it, 0 for none
extern int32_t RegA;
extern int32_t RegX;
extern int32_t RegY;
extern bool CarryFlag;

// Formatter state, command table and command effects.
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
