/*
 * Checks the Exporter, which copies catalogue entries out to a host folder as data files, folders
 * and one-line .INF sidecars, and checks how those items import back. contents writes a
 * directory's entries, and entry writes one entry and records its host items. finish shows any
 * held message, so tests expect messages only after calling it. Tests cover names that clash or
 * cannot be host names, things already in the way, failed writes, damaged entries, and full round
 * trips through ImportFile, read back with hostTree, where folders show as "/".
 */
#include "tests/engine/enginetest.h"

#include "engine/export.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/hostfiles.h"
#include "tests/support/imagebuilder.h"

#include <map>

namespace fs = std::filesystem;
using TestSupport::hostTree;

namespace
{

// The expected contents of a file built at path, as a string, to compare with hostTree's output.
std::string bytesOf(const std::string &path, int64_t length)
{
    const std::vector<uint8_t> bytes = TestSupport::pattern(path, length);
    return {bytes.begin(), bytes.end()};
}

// Rewrites the name bytes of the entry at path, keeping its attribute bits.
void setName(const std::string &path, const std::string &bytes)
{
    const int64_t e = TestSupport::findEntry(path)->offset;
    for (size_t i = 0; i < 10; ++i) {
        // For "A/B" the ten bytes become A, /, B, 13, then six zeros; a name of ten or more bytes
        // is cut at ten, with no 13.
        const uint8_t c = i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : (i == bytes.size() ? 13 : 0);
        const auto at = e + static_cast<int64_t>(i);
        // Only the low seven bits are replaced, so the top bit of each name byte survives.
        Module1::putByte(at, static_cast<uint8_t>((Module1::GetByte(at, 0x80)) | (c & 0x7F)));
    }
}

// EMPTY0's "-" gives it no attributes, so its sidecar ends after the length with an empty
// attribute field.
const char *kNested = R"(
    $.LOADER 1900 801F 400 LWR
    $.GAMES/ LR
    $.GAMES.ELITE FF1900 FF8023 1234
    $.GAMES.EMPTY/
    $.GAMES.EMPTY0 0 0 0 -
)";

class ExportTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(TestSupport::buildImage(kNested));
    }
    fs::path out() const { return tempPath("out"); }
};

} // namespace

TEST_F(ExportTest, ContentsWriteEveryEntryWithItsSidecarAndNoFurtherSpace)
{
    Export::Exporter exporter(out());
    // Sidecar names are padded to a fixed column; directories' lines carry only the name and
    // attributes with D, and no line here ends with a space.
    EXPECT_EQ(exporter.contents(out(), 2), Engine::Outcome::Done);
    EXPECT_EQ(exporter.finish(), Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty());
    // contents records no items, unlike entry below.
    EXPECT_TRUE(exporter.items().empty());
    const std::map<std::string, std::string> expected{
        {"GAMES", "/"},
        {"GAMES.INF", "GAMES      DLR\n"},
        {"GAMES/ELITE", bytesOf("$.GAMES.ELITE", 0x1234)},
        {"GAMES/ELITE.INF", "ELITE      00FF1900 00FF8023 00001234 WR\n"},
        {"GAMES/EMPTY", "/"},
        {"GAMES/EMPTY.INF", "EMPTY      DWR\n"},
        {"GAMES/EMPTY0", ""},
        {"GAMES/EMPTY0.INF", "EMPTY0     00000000 00000000 00000000 \n"},
        {"LOADER", bytesOf("$.LOADER", 0x400)},
        {"LOADER.INF", "LOADER     00001900 0000801F 00000400 LWR\n"},
    };
    EXPECT_EQ(hostTree(out()), expected);
}

TEST_F(ExportTest, AnEntryHasTheFurtherSpaceAndListsItsItemsInDragOrder)
{
    fs::create_directory(out());
    Export::Exporter exporter(out());
    const int32_t games = Module2::GetPos(2, "GAMES");
    const int32_t loader = Module2::GetPos(2, "LOADER");
    EXPECT_EQ(exporter.entry(out(), 2, loader, true), Engine::Outcome::Done);
    EXPECT_EQ(exporter.entry(out(), 2, games, true), Engine::Outcome::Done);
    EXPECT_EQ(exporter.finish(), Engine::Outcome::Done);
    // Each file lists data then sidecar and each directory sidecar then folder, in the order entry
    // was called.
    EXPECT_EQ(exporter.items(), (std::vector<fs::path>{out() / "LOADER", out() / "LOADER.INF",
                                                       out() / "GAMES.INF", out() / "GAMES"}));
    const auto tree = hostTree(out());
    // Items written by entry end their line with a space before the line end; the directory's own
    // contents do not.
    EXPECT_EQ(tree.at("LOADER.INF"), "LOADER     00001900 0000801F 00000400 LWR \n");
    EXPECT_EQ(tree.at("GAMES.INF"), "GAMES      DLR \n");
    // The contents' lines are the walk's, without it.
    EXPECT_EQ(tree.at("GAMES/EMPTY.INF"), "EMPTY      DWR\n");
    EXPECT_EQ(tree.at("GAMES/ELITE"), bytesOf("$.GAMES.ELITE", 0x1234));
    // The same ten items as a full contents export.
    EXPECT_EQ(tree.size(), 10u);
}

TEST_F(ExportTest, NamesThatMapToOneHostNameBothArriveAndImportBackExactly)
{
    ASSERT_TRUE(TestSupport::addEntries("$.AXB 0 0 10\n$.A_B 0 0 20\n$.PROGXBAS 0 0 30\n$.PROG_BAS 0 0 40"));
    // "A/B" cannot be a host name and is written as A_B, so the real A_B is numbered A_B~2.
    setName("$.AXB", "A/B");
    setName("$.PROGXBAS", "prog.bas");
    setName("$.PROG_BAS", "PROG.BAS");
    Export::Exporter exporter(out());
    ASSERT_EQ(exporter.contents(out(), 2), Engine::Outcome::Done);
    const auto tree = hostTree(out());
    // The sidecar keeps the catalogue name, which is what the import restores.
    EXPECT_EQ(tree.at("A_B.INF"), "A/B        00000000 00000000 00000010 WR\n");
    EXPECT_EQ(tree.at("A_B~2.INF"), "A_B        00000000 00000000 00000020 WR\n");
    EXPECT_EQ(tree.at("A_B~2"), bytesOf("$.A_B", 0x20));
    // Hosts that ignore case would see PROG.BAS and prog.bas as one file.
    EXPECT_EQ(tree.at("prog.bas.INF").substr(0, 10), "prog.bas  ");
    EXPECT_EQ(tree.at("PROG~2.BAS.INF").substr(0, 10), "PROG.BAS  ");

    const int32_t back = Module2::NewDirectory(2, "BACK");
    // Each data file is imported from its host name, with the name taken back from the sidecar
    // beside it.
    for (const char *host : {"A_B", "A_B~2"})
        EXPECT_EQ(Module2::ImportFile(back, out() / host), Engine::Outcome::Done) << host;
    EXPECT_TRUE(messages.empty());
    const auto files = TestSupport::allFiles();
    EXPECT_EQ(files.at("$.BACK.A/B"), files.at("$.A/B"));
    EXPECT_EQ(files.at("$.BACK.A_B"), files.at("$.A_B"));
}

TEST(ExportNames, NumberGoesBeforeTheExtensionPart)
{
    EXPECT_EQ(Export::numberedName("A_B", 2), "A_B~2");
    EXPECT_EQ(Export::numberedName("PROG.BAS", 3), "PROG~3.BAS");
    // The number goes before the last dot, but a leading dot does not begin an extension.
    EXPECT_EQ(Export::numberedName(".X", 2), ".X~2");
}

TEST_F(ExportTest, HostileNamesWriteNothingOutsideTheFolder)
{
    const std::vector<std::string> hostile = {"..",  ".",     "",    "/",       "\\..",  "../..",
                                              "A:B", "\x01X", "CON", "nul.txt", "../ESC"};
    std::string lines;
    for (size_t i = 0; i < hostile.size(); ++i)
        lines += "$.D.F" + std::to_string(i) + " 0 0 " + std::to_string(i + 1) + "\n";
    lines += "$.D.SUB/\n$.D.SUB.INNER 0 0 5\n";
    ASSERT_TRUE(TestSupport::buildImage(lines));
    for (size_t i = 0; i < hostile.size(); ++i)
        setName("$.D.F" + std::to_string(i), hostile[i]);
    // Both directories are also named "..", so that a nested path could climb twice.
    setName("$.D.SUB", "..");
    setName("$.D", "..");

    const fs::path folder = out() / "in";
    fs::create_directory(out());
    Export::Exporter exporter(folder);
    EXPECT_EQ(exporter.contents(folder, 2), Engine::Outcome::Done);
    EXPECT_EQ(exporter.finish(), Engine::Outcome::Done) << (messages.empty() ? "" : messages[0]);
    // Only the chosen folder was touched, and everything is a plain item of the folder above it.
    const auto everything = hostTree(tempDir());
    size_t files = 0;
    for (const auto &[path, content] : everything) {
        // Everything stays inside the chosen folder, and no item reads as a link.
        EXPECT_TRUE(path == "out" || path.starts_with("out/in")) << path;
        EXPECT_NE(content, "->") << path;
        files += content != "/";
    }
    // Every entry arrived: each file's data file and sidecar, and the two directories' sidecars.
    EXPECT_EQ(files, hostile.size() * 2 + 2 + 2);
}

namespace
{

// inTheWay sets up the obstacle and answers the path and reason the message must give; written
// lists what must appear beside it.
struct FailureCase {
    const char *name;
    // Puts something in the way inside out; answers the path and reason the message must give.
    std::function<std::pair<fs::path, std::string>(const fs::path &out, const fs::path &outside)> inTheWay;
    // What out holds afterwards besides what was put in the way.
    std::vector<std::string> written;
};

class ExportFailure : public EngineTest, public ::testing::WithParamInterface<FailureCase>
{
};

} // namespace

TEST_P(ExportFailure, FirstFailureStopsTheExportWithOneMessage)
{
    const FailureCase &c = GetParam();
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 10\n$.GAMES/\n$.GAMES.ELITE 0 0 20\n$.Z 0 0 30"));
    const fs::path out = tempPath("out");
    // A file outside out that a followed link would overwrite.
    const fs::path victim = tempPath("victim");
    fs::create_directory(out);
    writeFile(victim, {'k', 'e', 'e', 'p'});
    const auto [path, reason] = c.inTheWay(out, victim);
    const auto before = hostTree(out);

    Export::Exporter exporter(out);
    EXPECT_EQ(exporter.contents(out, 2), Engine::Outcome::Refused);
    // The failure is held until finish shows it.
    EXPECT_TRUE(messages.empty()) << "the message waits for finish";
    EXPECT_EQ(exporter.finish(), Engine::Outcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot Export : " + path.string() + " (" + reason + ")"});

    std::map<std::string, std::string> after = hostTree(out);
    for (const auto &[item, content] : before)
        EXPECT_EQ(after[item], content) << item;
    std::vector<std::string> added;
    for (const auto &[item, content] : after)
        if (!before.contains(item))
            added.push_back(item);
    // Entries are written in catalogue order, A then GAMES then Z, and the export stops at the
    // first failure, so written is everything up to that point.
    EXPECT_EQ(added, c.written);
    EXPECT_EQ(readFile(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

INSTANTIATE_TEST_SUITE_P(
    InTheWay, ExportFailure,
    ::testing::Values(
        FailureCase{"FileWhereAFolderGoes",
                    [](const fs::path &out, const fs::path &) {
                        std::ofstream(out / "GAMES") << "x";
                        return std::pair{out / "GAMES", std::string("a file is in the way")};
                    },
                    {"A", "A.INF", "GAMES.INF"}},
        FailureCase{"LinkWhereAFileGoes",
                    [](const fs::path &out, const fs::path &outside) {
                        fs::create_symlink(outside, out / "A");
                        return std::pair{out / "A", std::string("a symbolic link is in the way")};
                    },
                    {}},
        FailureCase{"LinkWhereAFolderGoes",
                    [](const fs::path &out, const fs::path &outside) {
                        fs::create_directory_symlink(outside.parent_path(), out / "GAMES");
                        return std::pair{out / "GAMES", std::string("a symbolic link is in the way")};
                    },
                    {"A", "A.INF", "GAMES.INF"}},
        FailureCase{
            "LinkWhereANestedSidecarGoes",
            [](const fs::path &out, const fs::path &outside) {
                fs::create_directory(out / "GAMES");
                fs::create_symlink(outside, out / "GAMES" / "ELITE.INF");
                return std::pair{out / "GAMES" / "ELITE.INF", std::string("a symbolic link is in the way")};
            },
            {"A", "A.INF", "GAMES.INF", "GAMES/ELITE"}},
        FailureCase{"FolderWhereASidecarGoes",
                    [](const fs::path &out, const fs::path &) {
                        fs::create_directories(out / "GAMES.INF" / "inside");
                        return std::pair{out / "GAMES.INF", std::string("a folder is in the way")};
                    },
                    {"A", "A.INF"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ExportTest, UnwritableFolderGivesTheSystemsReason)
{
    // Root ignores the permission bits, so the refusal could not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    fs::create_directory(out());
    fs::permissions(out(), fs::perms::owner_read | fs::perms::owner_exec);
    Export::Exporter exporter(out());
    EXPECT_EQ(exporter.contents(out(), 2), Engine::Outcome::Refused);
    EXPECT_EQ(exporter.finish(), Engine::Outcome::Refused);
    // The first write is GAMES.INF, since GAMES precedes LOADER and a sidecar precedes its folder.
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot Export : " + (out() / "GAMES.INF").string() +
                                                 " (Permission denied)"});
}

TEST_F(ExportTest, AnOlderFileIsReplacedNotWrittenThrough)
{
    fs::create_directories(out() / "GAMES");
    writeFile(out() / "GAMES" / "MINE", {'m'});
    const fs::path other = tempPath("other");
    writeFile(other, {'o', 'l', 'd'});
    // LOADER is a hard link to other, so writing through it would change other.
    fs::create_hard_link(other, out() / "LOADER");
    Export::Exporter exporter(out());
    EXPECT_EQ(exporter.contents(out(), 2), Engine::Outcome::Done);
    EXPECT_EQ(hostTree(out()).at("LOADER"), bytesOf("$.LOADER", 0x400));
    // The link was replaced by a new file rather than written through.
    EXPECT_EQ(readFile(other), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // An existing folder is reused, and files already in it are kept.
    EXPECT_EQ(hostTree(out()).at("GAMES/MINE"), "m");
}

TEST_F(ExportTest, AFailedWriteKeepsTheOlderFileOfThatName)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 2000"));
    fs::create_directory(out());
    writeFile(out() / "A", {'o', 'l', 'd'});
    Export::Exporter exporter(out());
    {
        // The first 1K of the 2,000 bytes are written, then the file system refuses the rest.
        const TestSupport::FileSizeLimit limit(1024);
        EXPECT_EQ(exporter.contents(out(), 2), Engine::Outcome::Refused);
    }
    EXPECT_EQ(exporter.finish(), Engine::Outcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot Export : " + (out() / "A").string() +
                                                 " (cannot write the file: File too large)"});
    // The older file whole, and no temporary file beside it.
    EXPECT_EQ(hostTree(out()), (std::map<std::string, std::string>{{"A", "old"}}));
}

TEST_F(ExportTest, DamagedEntriesAreWrittenAsFarAsSoundAndNamed)
{
    // $.X comes after $.GAMES, so that $.GAMES is entered first.
    ASSERT_TRUE(TestSupport::addEntries("$.X/\n$.X.LOOP/\n$.X.SHARED/\n$.X.NOHUGO/\n$.X.TAIL 0 0 100"));
    const int32_t x = TestSupport::directorySector("$.X");
    const int32_t games = TestSupport::directorySector("$.GAMES");
    const auto pointAt = [](const std::string &path, int32_t sector) {
        Module1::writeLE(TestSupport::findEntry(path)->offset + Catalogue::kStart, 3,
                         static_cast<uint32_t>(sector));
    };
    // Each pointed entry is a directory that the walk must not follow.
    pointAt("$.X.LOOP", x);       // back up to its own directory
    pointAt("$.X.SHARED", games); // a block that $.GAMES has already
    pointAt("$.X.NOHUGO", 0);     // the free space map
    // The last file's bytes run past the end of the image.
    const int64_t tail = TestSupport::findEntry("$.X.TAIL")->offset;
    // The last sector of the image, so only its 256 bytes exist for TAIL's 0x1000.
    const int64_t start = static_cast<int64_t>(Module1::DiscImg.size()) / 256 - 1;
    Module1::writeLE(tail + Catalogue::kStart, 3, static_cast<uint32_t>(start));
    Module1::writeLE(tail + Catalogue::kLength, 4, 0x1000);

    Export::Exporter exporter(out());
    EXPECT_EQ(exporter.contents(out(), 2), Engine::Outcome::Done);
    EXPECT_EQ(exporter.finish(), Engine::Outcome::Done);
    // The names are collected and shown once, sorted by path.
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Damaged Entries Exported In Part : $.X.LOOP, $.X.NOHUGO, $.X.SHARED, $.X.TAIL"});
    const auto tree = hostTree(out());
    // The damaged directories arrive as empty folders.
    for (const char *dir : {"X/LOOP", "X/SHARED", "X/NOHUGO"}) {
        EXPECT_EQ(tree.at(dir), "/") << dir;
        EXPECT_EQ(
            std::count_if(tree.begin(), tree.end(),
                          [&](const auto &item) { return item.first.starts_with(std::string(dir) + "/"); }),
            0)
            << dir;
    }
    // TAIL is written as far as the image goes, while its sidecar keeps the catalogue length.
    EXPECT_EQ(tree.at("X/TAIL").size(), 256u);
    EXPECT_EQ(tree.at("X/TAIL.INF"), "TAIL       00000000 00000000 00001000 WR\n");
}

namespace
{

// What the catalogue says of each entry below dirSector, by its path of names, and the bytes of
// each file.
struct Listed {
    std::string attributes;
    uint32_t load, exec, length;
    std::vector<uint8_t> bytes;
    bool operator==(const Listed &) const = default;
};

// Records every entry under dirSector by path, recursing into directories and reading each file's
// bytes from its start sector for its length.
void listInto(std::map<std::string, Listed> &listing, int32_t dirSector, const std::string &path)
{
    for (const Catalogue::Entry entry : Catalogue::entries(dirSector)) {
        const int64_t e = entry.offset();
        const std::string name = path + "." + entry.name();
        Listed &l = listing[name];
        l = {Module4::FileAttr(e),
             Module1::readLE(e + Catalogue::kLoad, 4),
             Module1::readLE(e + Catalogue::kExec, 4),
             Module1::readLE(e + Catalogue::kLength, 4),
             {}};
        if (entry.isDirectory()) {
            listInto(listing, entry.child(), name);
        } else {
            const auto from = Module1::DiscImg.begin() + Catalogue::childSector(e) * 256;
            l.bytes.assign(from, from + l.length);
        }
    }
}

std::map<std::string, Listed> listing()
{
    std::map<std::string, Listed> l;
    // Starts at the root, so every path begins with "$".
    listInto(l, Catalogue::kRootSector, "$");
    return l;
}

} // namespace

TEST_F(ExportTest, EveryNameALineCanCarryComesBackThroughExportAndImport)
{
    ASSERT_TRUE(TestSupport::buildImage(R"(
        $.CTRL 1900 801F 10 LWR
        $.TAB FF1900 FF8023 120
        $.DEL 0 0 0 R
        $.TOPBITS E00 8023 300
        $.X 1 2 50
        $.XINF 3 4 60
        $.YINF 5 6 70 LR
        $.ADSSTORE 7 8 80
        $.CONINF/
        $.CONINF.INNER 9 A 90
        $.CONINF.SUB/
        $.CONINF.SUB.DEEP B C 1
    )"));
    setName("$.CTRL", "A\x01"
                      "B");
    setName("$.TAB", "T\tAB");
    setName("$.DEL", "DEL\x7F");
    setName("$.XINF", "X.INF");
    setName("$.YINF", "Y.INF");
    setName("$.ADSSTORE", "A.DS_STORE");
    setName("$.CONINF.SUB", "S\x01U\tB\x7F");
    setName("$.CONINF", "CON.INF");
    // Bit 7 of name bytes 5 to 9 is no part of the name (the Attributes live there), so a name
    // with top-bit bytes there reads, exports and comes back as its 7-bit characters.
    const int64_t top = TestSupport::findEntry("$.TOPBITS")->offset;
    for (int i = 5; i < 7; ++i)
        Module1::putByte(top + i, static_cast<uint8_t>(Module1::GetByte(top + i, 0xFF) | 0x80));
    const auto before = listing();
    // Twelve entries, directories included.
    ASSERT_EQ(before.size(), 12u);

    Export::Exporter exporter(out());
    ASSERT_EQ(exporter.contents(out(), 2), Engine::Outcome::Done);
    EXPECT_EQ(exporter.finish(), Engine::Outcome::Done);
    const auto tree = hostTree(out());
    // No data file or folder has a name that the import passes over.
    for (const char *item : {"X", "X.INF", "X.INF_", "X.INF_.INF", "Y.INF_", "Y.INF_.INF", "A.DS_STORE_",
                             "A.DS_STORE_.INF", "CON_.INF_.INF", "A_B", "T_AB", "DEL_", "CON_.INF_/S_U_B_"})
        EXPECT_TRUE(tree.contains(item)) << item;
    EXPECT_EQ(tree.at("CON_.INF_"), "/");
    // The sidecar still carries the control byte, which is how the import restores the name.
    EXPECT_EQ(tree.at("A_B.INF"), "A\x01"
                                  "B        00001900 0000801F 00000010 LWR\n");

    // An empty image, into which the exported items are imported.
    ASSERT_TRUE(TestSupport::buildImage(""));
    std::vector<fs::path> items;
    for (const auto &item : fs::directory_iterator(out()))
        items.push_back(item.path());
    // Sorted, so the imports run in a fixed order.
    std::sort(items.begin(), items.end());
    for (const fs::path &item : items)
        EXPECT_EQ(Module2::ImportFile(2, item), Engine::Outcome::Done) << item;
    EXPECT_TRUE(messages.empty()) << messages.front();
    // Names, attributes, addresses, lengths and bytes must all come back as they were.
    EXPECT_EQ(listing(), before);
}

TEST_F(ExportTest, ANameHoldingALineEndIsNamedInTheMessage)
{
    // No line can carry a line end inside the name: it is written as "_", and the message says so.
    ASSERT_TRUE(TestSupport::addEntries("$.AXB 1900 801F 10\n$.GAMES.EXF 0 0 20"));
    setName("$.AXB", "A\nB");
    setName("$.GAMES.EXF", "E\nF");
    fs::create_directory(out());
    Export::Exporter exporter(out());
    // GetPos finds the entry by its stored name, line end included.
    EXPECT_EQ(exporter.entry(out(), 2, Module2::GetPos(2, "A\nB"), true), Engine::Outcome::Done);
    EXPECT_EQ(exporter.entry(out(), 2, Module2::GetPos(2, "GAMES"), true), Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty()) << "the message waits for finish";
    EXPECT_EQ(exporter.finish(), Engine::Outcome::Done);
    EXPECT_EQ(messages, std::vector<std::string>{"Line Ends In Names Exported As _ : $.A_B, $.GAMES.E_F"});
    const auto tree = hostTree(out());
    // The line end is written as "_" in the sidecar and in the host name alike, so that name
    // cannot come back.
    EXPECT_EQ(tree.at("A_B.INF"), "A_B        00001900 0000801F 00000010 WR \n");
    EXPECT_EQ(tree.at("A_B"), bytesOf("$.AXB", 0x10));
    EXPECT_EQ(tree.at("GAMES/E_F.INF"), "E_F        00000000 00000000 00000020 WR\n");
}
