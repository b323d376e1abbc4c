#pragma once
// The 6502/65C02 disassembler, with calls to the operating system's entry points named.

#include "viewers/render/sink.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Render
{

// Window title of the disassembly; the entry's name follows it.
inline constexpr std::string_view kDisassembleTitle = "Disassemble File - ";
// The whole text of a view whose file looks like a BASIC program (first byte CR, last &FF).
inline constexpr std::string_view kLooksLikeBasic = "This appears to be a BASIC program";

// Addressing modes by their operand templates.
enum AddressingMode : uint8_t {
    kImplied,           // (nothing)
    kImmediate,         // #&l
    kZeroPage,          // &l
    kAbsolute,          // &hl
    kZeroPageX,         // &l,X
    kZeroPageY,         // &l,Y
    kAbsoluteX,         // &hl,X
    kAbsoluteY,         // &hl,Y
    kIndexedIndirect,   // (&l,X)
    kIndirectIndexed,   // (&l),Y
    kAccumulator,       // A
    kIndirect,          // (&hl)
    kRelative,          // &r
    kAbsoluteIndirectX, // (&hl,X)
    kZeroPageIndirect,  // (&l)
};

struct Opcode {
    std::string_view mnemonic; // "???" for an undefined opcode
    AddressingMode mode;
};

const Opcode &opcodeInfo(uint8_t op);
// Instruction length in bytes, opcode included.
int instructionLength(AddressingMode mode);

// The listing of code assembled at start: one line per instruction, from bytes[0] up to
// (not including) fileLength. Bytes past fileLength are those that follow the file and
// complete a last instruction that runs over its end; missing ones read as 0.
void disassemble(Sink &sink, std::span<const uint8_t> bytes, size_t fileLength, uint32_t start);

// The disassembly view of a file of the open image: length bytes from sector * 256 on,
// listed from the low 16 bits of the load address; a BASIC program is refused.
void ShowDis(Sink &sink, int64_t sector, int64_t length, uint32_t loadAddress);

} // namespace Render

namespace Module5
{
// For the JSR or JMP whose opcode is at image offset: when it targets one of the operating
// system's named entry points, appends "os" and the name to line and returns 6; else 0.
int32_t os(int64_t offset, std::string &line);
} // namespace Module5
