/*
 * Tests the 65C02 disassembler: Render::disassemble on byte buffers, ShowDis on sectors of a blank
 * image, the opcodeInfo and instructionLength tables, and Module5::os, which names calls to OS
 * entry points. Each output line holds the address, the raw bytes, the mnemonic, the operand and
 * an ASCII column. kGrid and kModes rebuild the expected line for all 256 opcodes independently of
 * the code under test. An optional test runs da65 to cross-check mnemonics and lengths.
 */
#include "viewers/render/disassembler.h"

#include "engine/blank.h"
#include "engine/image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// fileLength limits how many bytes count as the file, while the rest of bytes stays readable as
// operands of the last instruction.
std::string disassembly(const Bytes &bytes, uint32_t start, size_t fileLength = SIZE_MAX)
{
    Render::TextSink sink;
    Render::disassemble(sink, bytes, std::min(fileLength, bytes.size()), start);
    return sink.text();
}

struct LineCase {
    const char *name;
    Bytes bytes;
    uint32_t address;
    std::string line;
};

class DisassemblyLine : public testing::TestWithParam<LineCase>
{
};

// Worked example from the table: BranchBack at 0x1910 has offset 0xF5, which is -11, so the target
// is 0x1912 - 11 = 0x1907. BranchWrapsBelowZero gives 0x0002 - 128, which wraps to 0xFF82.
TEST_P(DisassemblyLine, IsLaidOutToTheColumn)
{
    // The ASCII column shows each byte with its top bit cleared, with controls and 0x7F as dots.
    // A9 41 gives ")A", and 0x20 shows as a blank, which is why JSR lines have a blank before
    // their letters.
    EXPECT_EQ(disassembly(GetParam().bytes, GetParam().address), GetParam().line);
}

//                              address  bytes         mnemonic  operand       ASCII
INSTANTIATE_TEST_SUITE_P(
    Examples, DisassemblyLine,
    testing::Values(
        LineCase{"Immediate", {0xA9, 0x41}, 0x1900, "1900  A9 41       LDA  #&41        )A\r"},
        LineCase{"JsrOswrch", {0x20, 0xEE, 0xFF}, 0x1902, "1902  20 EE FF    JSR  oswrch       n.\r"},
        LineCase{"AbsoluteX", {0xBD, 0x00, 0x20}, 0x1907, "1907  BD 00 20    LDA  &2000,X     =. \r"},
        LineCase{"BranchBack", {0xD0, 0xF5}, 0x1910, "1910  D0 F5       BNE  &1907       Pu\r"},
        LineCase{"RtsThenBlankLine", {0x60}, 0x1912, "1912  60          RTS              `\r\r"},
        LineCase{"Accumulator", {0x0A}, 0x1913, "1913  0A          ASL  A           .\r"},
        LineCase{"JmpIndirect", {0x6C, 0x00, 0x02}, 0x1914, "1914  6C 00 02    JMP  (&0200)     l..\r"},
        LineCase{"JmpOscli", {0x4C, 0xF7, 0xFF}, 0x1917, "1917  4C F7 FF    JMP  oscli       Lw.\r"},
        LineCase{"UnnamedEntry", {0x20, 0xED, 0xFF}, 0x191A, "191A  20 ED FF    JSR  &FFED        m.\r"},
        LineCase{"Undefined", {0x03}, 0x191D, "191D  03          ???              .\r"},
        LineCase{"BranchWrapsBelowZero", {0xF0, 0x80}, 0x0000, "0000  F0 80       BEQ  &FF82       p.\r"},
        LineCase{"ZeroPageIndirect", {0xB2, 0x70}, 0x2000, "2000  B2 70       LDA  (&70)       2p\r"},
        LineCase{"IncA", {0x1A}, 0x2007, "2007  1A          INC  A           .\r"},
        LineCase{"RtiThenBlankLine", {0x40}, 0x3000, "3000  40          RTI              @\r\r"},
        LineCase{"JsrFFFFIsNotAName", {0x20, 0xFF, 0xFF}, 0x1000, "1000  20 FF FF    JSR  &FFFF        ..\r"},
        LineCase{"JmpIndexedIndirectNotNamed",
                 {0x7C, 0xEE, 0xFF},
                 0x1000,
                 "1000  7C EE FF    JMP  (&FFEE,X)   |n.\r"},
        LineCase{"NameOnlyInPageFF", {0x20, 0xEE, 0xEE}, 0x1000, "1000  20 EE EE    JSR  &EEEE        nn\r"},
        LineCase{"AddressWrapsToZero",
                 {0xEA, 0xEA},
                 0xFFFF,
                 "FFFF  EA          NOP              j\r"
                 "0000  EA          NOP              j\r"}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// The opcode grid of the 65C02 as "mnemonic mode" per opcode, row by row.
const std::array<const char *, 16> kGrid = {
    "BRK 0|ORA 8|???|???|TSB 2|ORA 2|ASL 2|???|PHP 0|ORA 1|ASL 10|???|TSB 3|ORA 3|ASL 3|???",
    "BPL 12|ORA 9|ORA 14|???|TRB 2|ORA 4|ASL 4|???|CLC 0|ORA 7|INC 10|???|TRB 3|ORA 6|ASL 6|???",
    "JSR 3|AND 8|???|???|BIT 2|AND 2|ROL 2|???|PLP 0|AND 1|ROL 10|???|BIT 3|AND 3|ROL 3|???",
    "BMI 12|AND 9|AND 14|???|BIT 4|AND 4|ROL 4|???|SEC 0|AND 7|DEC 10|???|BIT 6|AND 6|ROL 6|???",
    "RTI 0|EOR 8|???|???|???|EOR 2|LSR 2|???|PHA 0|EOR 1|LSR 10|???|JMP 3|EOR 3|LSR 3|???",
    "BVC 12|EOR 9|EOR 14|???|???|EOR 4|LSR 4|???|CLI 0|EOR 7|PHY 0|???|???|EOR 6|LSR 6|???",
    "RTS 0|ADC 8|???|???|STZ 2|ADC 2|ROR 2|???|PLA 0|ADC 1|ROR 10|???|JMP 11|ADC 3|ROR 3|???",
    "BVS 12|ADC 9|ADC 14|???|STZ 4|ADC 4|ROR 4|???|SEI 0|ADC 7|PLY 0|???|JMP 13|ADC 6|ROR 6|???",
    "BRA 12|STA 8|???|???|STY 2|STA 2|STX 2|???|DEY 0|BIT 1|TXA 0|???|STY 3|STA 3|STX 3|???",
    "BCC 12|STA 9|STA 14|???|STY 4|STA 4|STX 5|???|TYA 0|STA 7|TXS 0|???|STZ 3|STA 6|STZ 6|???",
    "LDY 1|LDA 8|LDX 1|???|LDY 2|LDA 2|LDX 2|???|TAY 0|LDA 1|TAX 0|???|LDY 3|LDA 3|LDX 3|???",
    "BCS 12|LDA 9|LDA 14|???|LDY 4|LDA 4|LDX 5|???|CLV 0|LDA 7|TSX 0|???|LDY 6|LDA 6|LDX 7|???",
    "CPY 1|CMP 8|???|???|CPY 2|CMP 2|DEC 2|???|INY 0|CMP 1|DEX 0|???|CPY 3|CMP 3|DEC 3|???",
    "BNE 12|CMP 9|CMP 14|???|???|CMP 4|DEC 4|???|CLD 0|CMP 7|PHX 0|???|???|CMP 6|DEC 6|???",
    "CPX 1|SBC 8|???|???|CPX 2|SBC 2|INC 2|???|INX 0|SBC 1|NOP 0|???|CPX 3|SBC 3|INC 3|???",
    "BEQ 12|SBC 9|SBC 14|???|NOP 0|SBC 4|INC 4|???|SED 0|SBC 7|PLX 0|???|???|SBC 6|INC 6|???",
};

// mode indexes kModes; undefined opcodes get mode 0, one byte with no operand.
struct GridEntry {
    std::string mnemonic;
    int mode;
};

// The high nibble picks the row and the low nibble the cell. For 0xBD that is row 11, cell 13,
// "LDA 6", whose operand is "&3412,X" with length 3, matching the AbsoluteX case.
GridEntry gridEntry(int op)
{
    std::stringstream row(kGrid[op >> 4]);
    std::string cell;
    for (int i = 0; i <= (op & 15); ++i)
        std::getline(row, cell, '|');
    if (cell == "???")
        return {cell, 0};
    // Every mnemonic is three letters, so the mode number starts after the blank at index 4.
    return {cell.substr(0, 3), std::stoi(cell.substr(4))};
}

// Operand and length of each mode, for the operand bytes &12 &34 at address &1000.
const std::array<std::pair<const char *, int>, 15> kModes = {{
    {"", 1},
    {"#&12", 2},
    {"&12", 2},
    {"&3412", 3},
    {"&12,X", 2},
    {"&12,Y", 2},
    {"&3412,X", 3},
    {"&3412,Y", 3},
    {"(&12,X)", 2},
    {"(&12),Y", 2},
    {"A", 1},
    {"(&3412)", 3},
    {"&1014", 2},
    {"(&3412,X)", 3},
    {"(&12)", 2},
}};

class EveryOpcode : public testing::TestWithParam<int>
{
};

TEST_P(EveryOpcode, ShowsItsMnemonicModeAndLength)
{
    const int op = GetParam();
    const GridEntry e = gridEntry(op);
    const auto [operand, length] = kModes[static_cast<size_t>(e.mode)];
    const Bytes code = {static_cast<uint8_t>(op), 0x12, 0x34};
    // Each format fills the twelve-character bytes field; index 0 is unused because no mode has
    // length zero.
    const char *bytesField[] = {"", "%02X          ", "%02X 12       ", "%02X 12 34    "};
    char expected[64];
    std::snprintf(expected, sizeof expected, bytesField[length], op);
    std::string line = "1000  " + std::string(expected) + e.mnemonic + "  " + operand;
    // The ASCII column starts at column 35, after the operand is padded.
    line.resize(35, ' ');
    for (int i = 0; i < length; ++i) {
        const int c = code[static_cast<size_t>(i)] & 0x7F;
        line.push_back(c < 0x20 || c == 0x7F ? '.' : static_cast<char>(c));
    }
    // RTS and RTI are followed by a blank line.
    line += (op == 0x60 || op == 0x40) ? "\r\r" : "\r";

    // The file is the opcode alone: the operand bytes are those that follow it.
    EXPECT_EQ(disassembly(code, 0x1000, 1), line);
    // The table's length for the opcode's mode must match the layout the grid expects.
    EXPECT_EQ(Render::instructionLength(Render::opcodeInfo(static_cast<uint8_t>(op)).mode), length);
}

INSTANTIATE_TEST_SUITE_P(Opcodes, EveryOpcode, testing::Range(0, 256),
                         [](const testing::TestParamInfo<int> &info) {
                             char name[8];
                             std::snprintf(name, sizeof name, "Op%02X", info.param);
                             return std::string(name);
                         });

TEST(EveryOpcode, SeventySevenAreUndefined)
{
    int undefined = 0;
    for (int op = 0; op < 256; ++op)
        undefined += Render::opcodeInfo(static_cast<uint8_t>(op)).mnemonic == "???";
    EXPECT_EQ(undefined, 77);
}

// cc65's da65 with --cpu 65sc02 decodes the same instruction set, except that it leaves &F4
// undefined where this table has a one-byte NOP.
TEST(EveryOpcode, AgreesWithDa65)
{
    // The test is skipped when the shell cannot find da65.
    if (std::system("command -v da65 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "da65 is not on PATH";
    const std::filesystem::path dir = std::filesystem::path(TAVISK_TEST_OUTPUT_DIR) / "da65";
    std::filesystem::create_directories(dir);
    for (int op = 0; op < 256; ++op) {
        if (op == 0xF4)
            continue;
        const std::filesystem::path bin = dir / "op.bin";
        // Each opcode is disassembled alone, followed by the same operand bytes 12 34 that the
        // grid test uses.
        std::ofstream(bin, std::ios::binary) << static_cast<char>(op) << '\x12' << '\x34';
        const std::string command = "da65 --cpu 65sc02 --comments 4 --start-addr 0x1000 " + bin.string();
        // pclose is the deleter, so the pipe is closed when the loop body ends, including on an
        // early ASSERT return.
        std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
        ASSERT_TRUE(pipe);
        std::string out;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe.get()))
            out += buffer;
        // The first code line: "        lda     #$12   ; 1000 A9 12   .."
        std::istringstream lines(out);
        std::string line;
        // Skips da65's header lines up to the first line whose comment carries address 1000.
        while (std::getline(lines, line) && line.find("; 1000 ") == std::string::npos) {
        }
        ASSERT_NE(line.find("; 1000 "), std::string::npos) << out;
        std::istringstream fields(line);
        std::string mnemonic;
        fields >> mnemonic;
        const std::string comment = line.substr(line.find("; 1000 ") + 7);
        // The bytes, "A9 12", end at the first double blank.
        const int length = static_cast<int>(comment.substr(0, comment.find("  ")).size() + 1) / 3;
        const Render::Opcode &ours = Render::opcodeInfo(static_cast<uint8_t>(op));
        // When da65 writes .byte it has not decoded the opcode, so ours must be undefined and one
        // byte long.
        if (mnemonic == ".byte") {
            EXPECT_EQ(ours.mnemonic, "???") << "opcode " << op;
            EXPECT_EQ(length, 1);
            continue;
        }
        // da65 writes lower-case mnemonics; they are upper-cased to match ours.
        for (char &c : mnemonic)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(ours.mnemonic, mnemonic) << "opcode " << op;
        EXPECT_EQ(Render::instructionLength(ours.mode), length) << "opcode " << op;
    }
}

class ImageDisassembly : public testing::Test
{
protected:
    void SetUp() override { Module3::NewDisc(80, 1, 16); }
    // Writes straight into the image bytes; sector s begins at offset s × 256, so sector 7 is
    // 0x700.
    static void put(int64_t offset, const Bytes &bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            Module1::DiscImg[static_cast<size_t>(offset) + i] = bytes[i];
    }
    static std::string show(int64_t sector, int64_t length, uint32_t load)
    {
        Render::TextSink sink;
        Render::ShowDis(sink, sector, length, load);
        return sink.text();
    }
};

TEST_F(ImageDisassembly, ThreeByteJsrIsOneLine)
{
    put(0x700, {0x20, 0xE3, 0xFF});
    // FFE3 is named osasci. Its ASCII is 'c' from 0xE3 and a dot from 0xFF, whose low seven bits
    // are 0x7F.
    EXPECT_EQ(show(7, 3, 0x1900), "1900  20 E3 FF    JSR  osasci       c.\r");
}

TEST_F(ImageDisassembly, StartsFromTheLowFourDigitsOfTheLoadAddress)
{
    put(0x700, {0xEA});
    // Only the low 16 bits of the load address are used, so 0xFFFF0E00 starts at 0E00.
    EXPECT_EQ(show(7, 1, 0xFFFF0E00), "0E00  EA          NOP              j\r");
    EXPECT_EQ(show(7, 1, 0), "0000  EA          NOP              j\r");
}

TEST_F(ImageDisassembly, BasicProgramIsRefused)
{
    put(0x700, {0x0D, 0x00, 0x0A, 0x05, 0xE0, 0x0D, 0xFF});
    // Seven bytes make a whole one-line program with its end marker, and it is refused.
    EXPECT_EQ(show(7, 7, 0x1900), "This appears to be a BASIC program");
    // Only starting with CR is not enough: &0D is ORA absolute.
    EXPECT_EQ(show(7, 6, 0x1900).substr(0, 26), "1900  0D 00 0A    ORA  &0A");
}

TEST_F(ImageDisassembly, LastInstructionRunsIntoTheBytesAfterTheFile)
{
    put(0x700, {0xEA, 0xAD, 0x34, 0x12});
    // The file is two bytes long, but LDA absolute takes its operand 34 12 from the two bytes
    // after it.
    EXPECT_EQ(show(7, 2, 0x2000), "2000  EA          NOP              j\r"
                                  "2001  AD 34 12    LDA  &1234       -4.\r");
}

TEST_F(ImageDisassembly, LengthPastTheImageStopsAtItsEnd)
{
    Module1::DiscImg.back() = 0x4C; // a JMP whose operand would lie outside the image
    // The last sector holds 255 zero bytes, each a one-byte BRK line, and the JMP: 256 lines. Its
    // missing operand shows as 00 00, and its address is 0x1000 + 0xFF.
    const std::string text = show(1279, 0x7FFFFFFF, 0x1000);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 256);
    EXPECT_EQ(text.substr(text.size() - 39), "10FF  4C 00 00    JMP  &0000       L..\r");
}

TEST_F(ImageDisassembly, EmptyFileIsAnEmptyListing)
{
    // A zero length gives no lines at all.
    EXPECT_EQ(show(7, 0, 0x1900), "");
}

struct OsCase {
    const char *name;
    Bytes bytes;
    std::string appended;
};

class OsEntryName : public testing::TestWithParam<OsCase>
{
};

TEST_P(OsEntryName, AppendsTheNameOfATableEntryOnly)
{
    Module3::NewDisc(80, 1, 16);
    for (size_t i = 0; i < 3; ++i)
        Module1::DiscImg[0x700 + i] = GetParam().bytes[i];
    std::string line = "JSR  ";
    // os reads the JSR or JMP at the offset, appends the entry point's name to line, and returns
    // how many characters it appended.
    const int32_t n = Module5::os(0x700, line);
    EXPECT_EQ(line, "JSR  " + GetParam().appended);
    EXPECT_EQ(n, static_cast<int32_t>(GetParam().appended.size()));
}

// Names are given only for operands in page FF that are in the table. "oscli " carries a trailing
// blank, so it is the same width as the six-letter names.
INSTANTIATE_TEST_SUITE_P(Entries, OsEntryName,
                         testing::Values(OsCase{"Wrch", {0x20, 0xEE, 0xFF}, "oswrch"},
                                         OsCase{"Asci", {0x4C, 0xE3, 0xFF}, "osasci"},
                                         OsCase{"Even", {0x20, 0xBF, 0xFF}, "oseven"},
                                         OsCase{"CliWithItsBlank", {0x20, 0xF7, 0xFF}, "oscli "},
                                         OsCase{"Rdrm", {0x20, 0xB9, 0xFF}, "osrdrm"},
                                         OsCase{"NotInTableC8", {0x20, 0xC8, 0xFF}, ""},
                                         OsCase{"NotInTableEC", {0x20, 0xEC, 0xFF}, ""},
                                         OsCase{"EndOfTableFF", {0x20, 0xFF, 0xFF}, ""},
                                         OsCase{"OutsidePageFF", {0x20, 0xEE, 0xEE}, ""}),
                         [](const testing::TestParamInfo<OsCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(OsEntryName, OperandPastTheImageIsNoName)
{
    Module3::NewDisc(80, 1, 16);
    std::string line;
    // The instruction starts at the image's last byte, so its operand lies outside the image, and
    // nothing is appended.
    EXPECT_EQ(Module5::os(static_cast<int64_t>(Module1::DiscImg.size()) - 1, line), 0);
    EXPECT_EQ(line, "");
}

} // namespace
