/*
 * Disassembles 65C02 machine code into a Render::Sink, one line per instruction ended by CR,
 * showing the address, the bytes, the mnemonic, the operand and the bytes as characters. A table
 * of 256 opcodes gives each byte a mnemonic and an addressing mode. The mode's value picks the
 * instruction's length from kLengths and its operand template from kTemplates. A JSR or absolute
 * JMP to a named operating-system entry point in page &FF shows that name instead of the address.
 * ShowDis reads the file from the image and shows only a message for what looks like a BASIC
 * program. Module5::os offers the same entry-point lookup at an image offset.
 */
#include "viewers/render/disassembler.h"

#include "engine/image.h"
#include "viewers/render/format.h"
#include "viewers/render/text.h"

#include <algorithm>
#include <array>

namespace
{

using Render::AddressingMode;
using Render::Opcode;

// Short aliases keep each row of the opcode table on one line.
constexpr AddressingMode I = Render::kImplied;
constexpr AddressingMode IMM = Render::kImmediate;
constexpr AddressingMode ZP = Render::kZeroPage;
constexpr AddressingMode ABS = Render::kAbsolute;
constexpr AddressingMode ZPX = Render::kZeroPageX;
constexpr AddressingMode ZPY = Render::kZeroPageY;
constexpr AddressingMode ABX = Render::kAbsoluteX;
constexpr AddressingMode ABY = Render::kAbsoluteY;
constexpr AddressingMode IZX = Render::kIndexedIndirect;
constexpr AddressingMode IZY = Render::kIndirectIndexed;
constexpr AddressingMode ACC = Render::kAccumulator;
constexpr AddressingMode IND = Render::kIndirect;
constexpr AddressingMode REL = Render::kRelative;
constexpr AddressingMode IAX = Render::kAbsoluteIndirectX;
constexpr AddressingMode IZP = Render::kZeroPageIndirect;
constexpr Opcode U = {"???", I};

// The 65C02's documented instructions; every opcode ending in 3, 7, B or F is undefined.
// clang-format off
constexpr std::array<Opcode, 256> kOpcodes = {{
    /* 0x */ {"BRK", I}, {"ORA", IZX}, U, U, {"TSB", ZP}, {"ORA", ZP}, {"ASL", ZP}, U,
             {"PHP", I}, {"ORA", IMM}, {"ASL", ACC}, U, {"TSB", ABS}, {"ORA", ABS}, {"ASL", ABS}, U,
    /* 1x */ {"BPL", REL}, {"ORA", IZY}, {"ORA", IZP}, U, {"TRB", ZP}, {"ORA", ZPX}, {"ASL", ZPX}, U,
             {"CLC", I}, {"ORA", ABY}, {"INC", ACC}, U, {"TRB", ABS}, {"ORA", ABX}, {"ASL", ABX}, U,
    /* 2x */ {"JSR", ABS}, {"AND", IZX}, U, U, {"BIT", ZP}, {"AND", ZP}, {"ROL", ZP}, U,
             {"PLP", I}, {"AND", IMM}, {"ROL", ACC}, U, {"BIT", ABS}, {"AND", ABS}, {"ROL", ABS}, U,
    /* 3x */ {"BMI", REL}, {"AND", IZY}, {"AND", IZP}, U, {"BIT", ZPX}, {"AND", ZPX}, {"ROL", ZPX}, U,
             {"SEC", I}, {"AND", ABY}, {"DEC", ACC}, U, {"BIT", ABX}, {"AND", ABX}, {"ROL", ABX}, U,
    /* 4x */ {"RTI", I}, {"EOR", IZX}, U, U, U, {"EOR", ZP}, {"LSR", ZP}, U,
             {"PHA", I}, {"EOR", IMM}, {"LSR", ACC}, U, {"JMP", ABS}, {"EOR", ABS}, {"LSR", ABS}, U,
    /* 5x */ {"BVC", REL}, {"EOR", IZY}, {"EOR", IZP}, U, U, {"EOR", ZPX}, {"LSR", ZPX}, U,
             {"CLI", I}, {"EOR", ABY}, {"PHY", I}, U, U, {"EOR", ABX}, {"LSR", ABX}, U,
    /* 6x */ {"RTS", I}, {"ADC", IZX}, U, U, {"STZ", ZP}, {"ADC", ZP}, {"ROR", ZP}, U,
             {"PLA", I}, {"ADC", IMM}, {"ROR", ACC}, U, {"JMP", IND}, {"ADC", ABS}, {"ROR", ABS}, U,
    /* 7x */ {"BVS", REL}, {"ADC", IZY}, {"ADC", IZP}, U, {"STZ", ZPX}, {"ADC", ZPX}, {"ROR", ZPX}, U,
             {"SEI", I}, {"ADC", ABY}, {"PLY", I}, U, {"JMP", IAX}, {"ADC", ABX}, {"ROR", ABX}, U,
    /* 8x */ {"BRA", REL}, {"STA", IZX}, U, U, {"STY", ZP}, {"STA", ZP}, {"STX", ZP}, U,
             {"DEY", I}, {"BIT", IMM}, {"TXA", I}, U, {"STY", ABS}, {"STA", ABS}, {"STX", ABS}, U,
    /* 9x */ {"BCC", REL}, {"STA", IZY}, {"STA", IZP}, U, {"STY", ZPX}, {"STA", ZPX}, {"STX", ZPY}, U,
             {"TYA", I}, {"STA", ABY}, {"TXS", I}, U, {"STZ", ABS}, {"STA", ABX}, {"STZ", ABX}, U,
    /* Ax */ {"LDY", IMM}, {"LDA", IZX}, {"LDX", IMM}, U, {"LDY", ZP}, {"LDA", ZP}, {"LDX", ZP}, U,
             {"TAY", I}, {"LDA", IMM}, {"TAX", I}, U, {"LDY", ABS}, {"LDA", ABS}, {"LDX", ABS}, U,
    /* Bx */ {"BCS", REL}, {"LDA", IZY}, {"LDA", IZP}, U, {"LDY", ZPX}, {"LDA", ZPX}, {"LDX", ZPY}, U,
             {"CLV", I}, {"LDA", ABY}, {"TSX", I}, U, {"LDY", ABX}, {"LDA", ABX}, {"LDX", ABY}, U,
    /* Cx */ {"CPY", IMM}, {"CMP", IZX}, U, U, {"CPY", ZP}, {"CMP", ZP}, {"DEC", ZP}, U,
             {"INY", I}, {"CMP", IMM}, {"DEX", I}, U, {"CPY", ABS}, {"CMP", ABS}, {"DEC", ABS}, U,
    /* Dx */ {"BNE", REL}, {"CMP", IZY}, {"CMP", IZP}, U, U, {"CMP", ZPX}, {"DEC", ZPX}, U,
             {"CLD", I}, {"CMP", ABY}, {"PHX", I}, U, U, {"CMP", ABX}, {"DEC", ABX}, U,
    /* Ex */ {"CPX", IMM}, {"SBC", IZX}, U, U, {"CPX", ZP}, {"SBC", ZP}, {"INC", ZP}, U,
             {"INX", I}, {"SBC", IMM}, {"NOP", I}, U, {"CPX", ABS}, {"SBC", ABS}, {"INC", ABS}, U,
    /* Fx */ {"BEQ", REL}, {"SBC", IZY}, {"SBC", IZP}, U, {"NOP", I}, {"SBC", ZPX}, {"INC", ZPX}, U,
             {"SED", I}, {"SBC", ABY}, {"PLX", I}, U, U, {"SBC", ABX}, {"INC", ABX}, U,
}};
// clang-format on

// Operand templates by mode: l the second byte, h the third, r the branch target.
constexpr std::array<std::string_view, 15> kTemplates = {
    "",       "#&l",    "&l", "&hl",   "&l,X", "&l,Y",    "&hl,X", "&hl,Y",
    "(&l,X)", "(&l),Y", "A",  "(&hl)", "&r",   "(&hl,X)", "(&l)",
};

// kLengths is indexed by the AddressingMode value, like kTemplates, and the two tables pair up
// entry by entry: entry 3 puts "&hl" with three bytes.
constexpr std::array<uint8_t, 15> kLengths = {1, 2, 2, 3, 2, 2, 3, 3, 2, 2, 1, 3, 2, 3, 2};

// The low byte of an entry address in page &FF, with a name of exactly four characters; "cli " is
// padded with a blank.
struct EntryName {
    uint8_t low;
    std::string_view name;
};

// The operating system's entry points in page &FF, tried in this order; the low byte &FF
// ends the table and so never matches.
constexpr std::array<EntryName, 16> kEntryNames = {{
    {0xB9, "rdrm"},
    {0xBF, "even"},
    {0xCE, "find"},
    {0xD1, "gbpb"},
    {0xD4, "bput"},
    {0xD7, "bget"},
    {0xDA, "args"},
    {0xDD, "file"},
    {0xE0, "rdch"},
    {0xE3, "asci"},
    {0xE7, "newl"},
    {0xEE, "wrch"},
    {0xF1, "word"},
    {0xF4, "byte"},
    {0xF7, "cli "},
    {0xFF, ""},
}};

// The widest operand, "(&hhll,X)", takes nine characters and "os" with a name takes six. Every
// operand therefore fits in 12 columns, and the character column always starts at the same place.
constexpr size_t kOperandColumns = 12;
constexpr uint8_t kJsr = 0x20;
constexpr uint8_t kJmp = 0x4C;
constexpr uint8_t kRts = 0x60;
constexpr uint8_t kRti = 0x40;

// Appends "os" and the name when the address high:low is a named entry point; returns the
// number of characters appended (6), or 0 when it is not one.
int32_t appendEntryName(uint8_t low, uint8_t high, std::string &line)
{
    // Only addresses whose high byte is &FF are looked up.
    if (high != 0xFF)
        return 0;
    for (const EntryName &e : kEntryNames) {
        if (e.low == 0xFF)
            break;
        if (e.low == low) {
            line += "os";
            line += e.name;
            // "os" plus a four-character name is always six characters.
            return 6;
        }
    }
    return 0;
}

} // namespace

namespace Render
{

const Opcode &opcodeInfo(uint8_t op)
{
    return kOpcodes[op];
}

int instructionLength(AddressingMode mode)
{
    return kLengths[mode];
}

void disassemble(Sink &sink, std::span<const uint8_t> bytes, size_t fileLength, uint32_t start)
{
    // The listing stops at the file's length, even when bytes reaches further, and never goes past
    // what was read.
    fileLength = std::min(fileLength, bytes.size());
    std::string line;
    line.reserve(48);
    // Addresses wrap within 64K: a two-byte instruction at &FFFF is followed by one at &0001.
    uint32_t address = start & 0xFFFF;
    for (size_t offset = 0; offset < fileLength;) {
        const uint8_t op = bytes[offset];
        const Opcode &info = kOpcodes[op];
        const int n = kLengths[info.mode];
        uint8_t b[3] = {op, 0, 0};
        // Operand bytes beyond the end of bytes are shown as 0.
        for (int i = 1; i < n; ++i)
            b[i] = offset + i < bytes.size() ? bytes[offset + i] : 0;

        line.clear();
        appendHex(line, address, 4);
        line += "  ";
        for (int i = 0; i < n; ++i) {
            appendHex(line, b[i], 2);
            line.push_back(' ');
        }
        // The bytes column is four bytes wide in every line: a one-byte instruction is followed by
        // 9 blanks and a three-byte one by 3.
        line.append(static_cast<size_t>(4 - n) * 3, ' ');
        line += info.mnemonic;
        line += "  ";

        const size_t operandStart = line.size();
        // Only opcode &20 (JSR) and &4C (absolute JMP) are looked up; the indirect JMP at &6C is
        // not. When appendEntryName finds no name it returns 0, and the mode's template is used
        // instead.
        if (!((op == kJsr || op == kJmp) && appendEntryName(b[1], b[2], line))) {
            for (char t : kTemplates[info.mode]) {
                if (t == 'l')
                    appendHex(line, b[1], 2);
                else if (t == 'h')
                    appendHex(line, b[2], 2);
                else if (t == 'r')
                    appendHex(line, (address + 2 + static_cast<int8_t>(b[1])) & 0xFFFF, 4);
                else
                    line.push_back(t);
            }
        }
        line.append(kOperandColumns - (line.size() - operandStart), ' ');

        for (int i = 0; i < n; ++i)
            line.push_back(shownCharacter(b[i]));
        // RTS and RTI get a second CR, so a blank line follows the end of each routine.
        if (op == kRts || op == kRti)
            line.push_back('\r');
        line.push_back('\r');
        sink.ShowData(line);

        offset += static_cast<size_t>(n);
        address = (address + static_cast<uint32_t>(n)) & 0xFFFF;
    }
}

void ShowDis(Sink &sink, int64_t sector, int64_t length, uint32_t loadAddress)
{
    // Two more bytes than the file, so that a last instruction running over its end shows
    // the bytes that follow it in the image.
    const std::span<const uint8_t> file = fileBytes(sector, length);
    const size_t fileLength = file.size();
    const std::span<const uint8_t> bytes = fileBytes(sector, length + 2);
    // A file that starts with CR and ends with &FF is taken for a BASIC program and gets only the
    // message. That is the same first byte Show_Basic requires, and its end marker.
    if (fileLength > 0 && file.front() == 13 && file.back() == 0xFF) {
        sink.ShowData(kLooksLikeBasic);
        return;
    }
    // fileLength ends the listing at the file's end, while bytes supplies the two bytes an
    // instruction may run over.
    disassemble(sink, bytes, fileLength, loadAddress);
}

} // namespace Render

namespace Module5
{

int32_t os(int64_t offset, std::string &line)
{
    // The operand of a JSR or JMP at offset is read as a little-endian address: the low byte at
    // offset + 1 and the high byte at offset + 2.
    return appendEntryName(static_cast<uint8_t>(Module1::GetByte(offset + 1, 0xFF)),
                           static_cast<uint8_t>(Module1::GetByte(offset + 2, 0xFF)), line);
}

} // namespace Module5
