/*
 * Checks the catalogue walk and its path queries against small images built from text lines. In
 * each line the path comes first and a trailing "/" makes a directory. The helper record installs
 * four callbacks that turn every enter, entry, leave and skip into one text line. That lets a
 * whole walk, in order, be compared as one list. pointAt and dataOf damage or read an entry's
 * start sector so that loops, bad pointers and depth limits can be tested without a hand-made
 * image.
 */
#include "tests/engine/edittest.h"

#include "engine/walk.h"

namespace
{

class WalkTest : public EditTest
{
};

// Joins the place's trail onto "$". A trail A, Y gives "$.A.Y". The trail starts at the walk's
// top, so a subtree walk gives paths relative to that top.
std::string pathOf(const Catalogue::Place &place)
{
    std::string path = "$";
    for (const Catalogue::Entry &e : place.trail)
        path.append(".").append(e.name());
    return path;
}

// Any value outside the three cases gives an empty string.
std::string skipName(Catalogue::Skip why)
{
    switch (why) {
    case Catalogue::Skip::TooDeep:
        return "too deep";
    case Catalogue::Skip::SeenBefore:
        return "seen";
    case Catalogue::Skip::NotDirectory:
        return "no marker";
    }
    return {};
}

// Every step of a walk as a line: "+dir", "name", "-dir", "!dir why".
std::vector<std::string> record(Catalogue::Walk &w)
{
    std::vector<std::string> steps;
    // Every callback returns Go, so the recorded list is the full walk. The walk is expected to
    // return false because nothing asked it to stop.
    w.enter = [&](const Catalogue::Place &p) {
        steps.push_back(std::string("+").append(pathOf(p)).append(" ").append(std::to_string(p.depth)));
        return Catalogue::Step::Go;
    };
    w.entry = [&](const Catalogue::Entry &e, const Catalogue::Place &) {
        steps.push_back(e.name());
        return Catalogue::Step::Go;
    };
    w.leave = [&](const Catalogue::Place &p) { steps.push_back(std::string("-").append(pathOf(p))); };
    w.skip = [&](const Catalogue::Place &p, Catalogue::Skip why) {
        steps.push_back(std::string("!").append(pathOf(p)).append(" ").append(skipName(why)));
        return Catalogue::Step::Go;
    };
    EXPECT_FALSE(Catalogue::walk(w));
    return steps;
}

// Makes the entry at path a directory entry that leads to sector.
void pointAt(const std::string &path, int32_t sector)
{
    const int64_t e = TestSupport::findEntry(path)->offset;
    // Sets the top bit to mark the entry as a directory. Then it writes the 3-byte little-endian
    // start, so the entry now leads to sector whatever it held before.
    Module1::putByte(e + Catalogue::kDirectory, static_cast<uint8_t>(Module1::GetByte(e + 3, 0xFF) | 0x80));
    Module1::writeLE(e + Catalogue::kStart, 3, static_cast<uint32_t>(sector));
}

// The start sector of the entry at path.
int32_t dataOf(const std::string &path)
{
    return static_cast<int32_t>(Catalogue::childSector(TestSupport::findEntry(path)->offset));
}

} // namespace

TEST_F(WalkTest, EntriesRunInSlotOrderToTheFirstUnusedSlot)
{
    // The lines are given as B, A, C, yet the slots hold A, B, C. Entries are kept in name order,
    // not in the order they were added.
    ASSERT_TRUE(TestSupport::buildImage("$.B 0 0 100\n$.A/\n$.C 0 0 0"));
    std::vector<std::string> seen;
    for (const Catalogue::Entry e : Catalogue::entries(2))
        seen.push_back(e.name() + (e.isDirectory() ? "/" : "") + std::to_string(e.slot));
    EXPECT_EQ(seen, (std::vector<std::string>{"A/0", "B1", "C2"}));
    EXPECT_EQ((*Catalogue::entries(2).begin()).child(), TestSupport::directorySector("$.A"));

    // A full directory ends at its last slot; an empty one has no entries.
    std::string lines;
    // Fills F with exactly kSlots entries (N10, N11, …). Iteration must then end at the last slot,
    // because no unused slot follows.
    for (int i = 0; i < Catalogue::kSlots; ++i)
        lines += "$.F.N" + std::to_string(10 + i) + " 0 0 0\n";
    ASSERT_TRUE(TestSupport::addEntries(lines + "$.E/"));
    int full = 0;
    for ([[maybe_unused]] const Catalogue::Entry e : Catalogue::entries(TestSupport::directorySector("$.F")))
        ++full;
    EXPECT_EQ(full, Catalogue::kSlots);
    // An empty directory's begin equals the End sentinel straight away.
    EXPECT_TRUE(Catalogue::entries(TestSupport::directorySector("$.E")).begin() == Catalogue::Entries::End{});
}

TEST_F(WalkTest, DirectoriesAreEnteredBeforeAndLeftAfterTheirEntries)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A.X 0 0 10\n$.A.Y/\n$.B 0 0 10\n$.C/"));
    Catalogue::Walk w;
    // Each directory is entered right after its own entry is reported, with its depth. It is left
    // after its last entry, so Y's enter and leave come between Y and the leave of $.A.
    EXPECT_EQ(record(w), (std::vector<std::string>{"+$ 0", "A", "+$.A 1", "X", "Y", "+$.A.Y 2", "-$.A.Y",
                                                   "-$.A", "B", "C", "+$.C 1", "-$.C", "-$"}));

    // A walk of a subtree starts at its top and depth; a skipped subtree is neither read nor left.
    Catalogue::Walk sub;
    sub.top = TestSupport::directorySector("$.A");
    sub.depth = 5;
    std::vector<std::string> steps = record(sub);
    // Depth counts up from the given 5, and paths start again at "$" for the subtree's top.
    EXPECT_EQ(steps, (std::vector<std::string>{"+$ 5", "X", "Y", "+$.Y 6", "-$.Y", "-$"}));
    Catalogue::Walk pruned;
    std::vector<std::string> entered;
    pruned.enter = [&](const Catalogue::Place &p) {
        entered.push_back(pathOf(p));
        // Only the top gets Go, so A is entered but X and Y are never reported. C's entry returns
        // SkipSubtree, so C is never entered at all.
        return p.trail.empty() ? Catalogue::Step::Go : Catalogue::Step::SkipSubtree;
    };
    pruned.entry = [&](const Catalogue::Entry &e, const Catalogue::Place &) {
        entered.push_back(e.name());
        return e.name() == "C" ? Catalogue::Step::SkipSubtree : Catalogue::Step::Go;
    };
    EXPECT_FALSE(Catalogue::walk(pruned));
    EXPECT_EQ(entered, (std::vector<std::string>{"$", "A", "$.A", "B", "C"}));
}

TEST_F(WalkTest, DamageIsReportedAndNeverFollowed)
{
    skipFinalCheck();
    ASSERT_TRUE(TestSupport::buildImage("$.A.LOOP 0 0 10\n$.A.BAD 0 0 10\n$.A.D1.D2.D3/\n$.Z 0 0 10"));
    // LOOP leads back to the root, BAD to Z's data, which has no marker.
    pointAt("$.A.LOOP", 2);
    const int32_t zData = dataOf("$.Z");
    pointAt("$.A.BAD", zData);
    Catalogue::Walk w;
    // D1 is entered at depth 2. D2 would sit at depth 3, which reaches maxDepth, so D2 is reported
    // as too deep instead of entered. A skip neither enters nor leaves, and the walk goes on
    // because skip returns Go.
    w.maxDepth = 3;
    EXPECT_EQ(record(w), (std::vector<std::string>{"+$ 0", "A", "+$.A 1", "BAD", "!$.A.BAD no marker", "D1",
                                                   "+$.A.D1 2", "D2", "!$.A.D1.D2 too deep", "-$.A.D1",
                                                   "LOOP", "!$.A.LOOP seen", "-$.A", "Z", "-$"}));

    // Blocks given as met already are not followed; a top without the marker is reported alone.
    Catalogue::Walk seeded;
    seeded.seen = {TestSupport::directorySector("$.A")};
    // A is reported as seen at once and never entered, so its entries never appear.
    EXPECT_EQ(record(seeded), (std::vector<std::string>{"+$ 0", "A", "!$.A seen", "Z", "-$"}));
    Catalogue::Walk bad;
    bad.top = zData;
    // The top itself fails the check, so the only step is the skip; there is no enter or leave of
    // "$".
    EXPECT_EQ(record(bad), (std::vector<std::string>{"!$ no marker"}));
}

TEST_F(WalkTest, AStepThatStopsEndsTheWalkAtOnce)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A.X 0 0 10\n$.B 0 0 10"));
    std::vector<std::string> steps;
    Catalogue::Walk w;
    w.entry = [&](const Catalogue::Entry &e, const Catalogue::Place &) {
        steps.push_back(e.name());
        return e.name() == "X" ? Catalogue::Step::Stop : Catalogue::Step::Go;
    };
    w.leave = [&](const Catalogue::Place &) { steps.push_back("left"); };
    // Stop makes walk return true. B is never reported, and no leave runs, not even for the
    // directories still open.
    EXPECT_TRUE(Catalogue::walk(w));
    EXPECT_EQ(steps, (std::vector<std::string>{"A", "X"}));
}

TEST_F(WalkTest, PathQueriesFindADirectoryAndItsEntry)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A.B.C/\n$.A.F 0 0 10\n$.Q/"));
    const int32_t c = TestSupport::directorySector("$.A.B.C");
    const int32_t a = TestSupport::directorySector("$.A");
    // The path holds names from the root down. Sector 2 is the root and gives an empty path; a
    // sector that no directory entry leads to gives nullopt.
    EXPECT_EQ(Catalogue::directoryPath(c), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Catalogue::directoryPath(2), std::vector<std::string>{});
    EXPECT_EQ(Catalogue::directoryPath(12345), std::nullopt);
    // Names match without regard to case: "a" and "b" still find C.
    EXPECT_EQ(Catalogue::directoryAtPath({"a", "b", "C"}), c);
    EXPECT_EQ(Catalogue::directoryAtPath({}), 2);
    // -1 when a name leads to a file (F) or to nothing (X).
    EXPECT_EQ(Catalogue::directoryAtPath({"A", "F"}), -1);
    EXPECT_EQ(Catalogue::directoryAtPath({"A", "X"}), -1);
    EXPECT_EQ(Catalogue::slotOfDirectory(2, a), 0);
    EXPECT_EQ(Catalogue::slotOfDirectory(a, TestSupport::directorySector("$.A.B")), 0);
    // Only direct children count: C is a grandchild of the root, so -1. A file's data sector is
    // not a directory, so it holds no slot.
    EXPECT_EQ(Catalogue::slotOfDirectory(2, c), -1);
    EXPECT_EQ(Catalogue::slotOfDirectory(dataOf("$.A.F"), a), -1);
}
