/*
 * Exercises the routines that replace or create a file on disk, inside the folder of the fixture's
 * ScratchDir. Writers() puts four different writers behind one bool-returning signature. Each
 * property test then loops over all of them: a read-only target is refused and kept, permission
 * bits survive, a symlink stays a link with its target rewritten, a missing file is created, and
 * no extra entry is left in the folder. Further tests check the reason text a refusal reports,
 * that CreateFileAtomically never replaces, and which temporary names RemoveStaleTemporaries
 * deletes.
 */
#include "util/DataFiles.h"
#include "util/FileReplace.h"
#include "util/ListViewFiles.h"

#include "tests/ScratchDir.h"
#include "testsupport/EndedProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// This stub view has one row, caption "1" and sub-item "new", so a saved file differs from the
// "1=old" the tests put there first. AddItem and ClearItems are empty stubs.
class OneRowView : public TwoColumnListView {
public:
    int ItemCount() const override { return 1; }
    std::string Caption(int) const override { return "1"; }
    std::string SubItem(int) const override { return "new"; }
    void AddItem(const std::string&, const std::string&) override {}
    void ClearItems() override {}
};

// Every way the library replaces a file; true when it reports success.
const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>>& Writers()
{
    // The function-local static is built once and returned by reference. Only the list-view saver
    // reports failure by throwing, so its lambda turns any std::exception into false to fit the
    // shared signature.
    static const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> writers{
        {"WriteFileAtomically", [](const std::string& path) { return WriteFileAtomically(path, "1=new\n"); }},
        {"WriteTextLines", [](const std::string& path) { return WriteTextLines(path, {"1=new"}); }},
        {"WriteVersionHeader",
         [](const std::string& path) { return WriteVersionHeader(path, "Ralvint v.2.3.3.68", ""); }},
        {"SaveListViewToFile",
         [](const std::string& path) {
             try {
                 SaveListViewToFile(OneRowView(), path, true);
                 return true;
             } catch (const std::exception&) {
                 return false;
             }
         }},
    };
    return writers;
}

class FileReplace : public ::testing::Test {
protected:
    // The name is appended to dir_ directly, with no separator added in between.
    std::string path(const std::string& name) const { return dir_ + name; }
    void write(const std::string& name, const std::string& bytes) const
    {
        // Binary mode with truncation makes the file hold exactly the given bytes.
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::perms perms(const std::string& name) const { return fs::status(path(name)).permissions(); }
    // Sorting makes the listing comparable with literal vectors whatever order the directory
    // iterator yields.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDir scratch_;
    // dir_ is initialized from scratch_, which works only because scratch_ is declared first and
    // so is constructed first.
    const std::string dir_ = scratch_.Dir();
};

// Each writer gets a freshly written file made read-only. The mode is set back to 0644 at the end
// of the loop so the next pass's write() can open the file for truncation.
TEST_F(FileReplace, AReadOnlyFileIsRefusedAndKept)
{
    for (const auto& [name, writer] : Writers()) {
        write("codetype.dat", "1=old");
        ::chmod(path("codetype.dat").c_str(), 0444);
        EXPECT_FALSE(writer(path("codetype.dat"))) << name;
        EXPECT_EQ(read("codetype.dat"), "1=old") << name;
        // The folder must hold only the target, so a refused write leaves no temporary behind.
        EXPECT_EQ(entries(), std::vector<std::string>{"codetype.dat"}) << name;
        ::chmod(path("codetype.dat").c_str(), 0644);
    }
}

// Three modes for each writer: the replacement must carry the old file's exact mode bits. The cast
// to fs::perms works because its bit values are the POSIX mode bits, and std::oct prints the mode
// as it is usually written.
TEST_F(FileReplace, TheReplacementKeepsThePermissions)
{
    for (const auto& [name, writer] : Writers()) {
        for (const mode_t mode : {0600, 0640, 0664}) {
            write("abonents.dat", "1=old");
            ::chmod(path("abonents.dat").c_str(), mode);
            EXPECT_TRUE(writer(path("abonents.dat"))) << name;
            EXPECT_NE(read("abonents.dat"), "1=old") << name;
            EXPECT_EQ(perms("abonents.dat"), static_cast<fs::perms>(mode)) << name << " " << std::oct << mode;
            EXPECT_EQ(entries(), std::vector<std::string>{"abonents.dat"}) << name;
        }
    }
    // The bytes as given, a NUL or none at all included, into a new file and over an old one.
    fs::remove(path("abonents.dat"));
    // The length-taking constructor keeps the embedded NUL, so the 7 bytes must round-trip, not a
    // 3-byte C string.
    ASSERT_TRUE(WriteFileAtomically(path("abonents.dat"), std::string("one\0two", 7)));
    EXPECT_EQ(read("abonents.dat"), std::string("one\0two", 7));
    ::chmod(path("abonents.dat").c_str(), 0640);
    // The same mode must survive both a non-empty and an empty replacement of an existing file.
    for (const std::string& bytes : {std::string("new"), std::string()}) {
        ASSERT_TRUE(WriteFileAtomically(path("abonents.dat"), bytes));
        EXPECT_EQ(read("abonents.dat"), bytes);
        EXPECT_EQ(perms("abonents.dat"), static_cast<fs::perms>(0640));
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"abonents.dat"});
}

// The link holds a relative target, resolved from the link's own folder. The old link is removed
// first because create_symlink fails on an existing name.
TEST_F(FileReplace, ALinkStaysALinkAndItsFileIsReplaced)
{
    fs::create_directory(path("real"));
    for (const auto& [name, writer] : Writers()) {
        write("real/abonents.dat", "1=old");
        fs::remove(path("abonents.dat"));
        fs::create_symlink("real/abonents.dat", path("abonents.dat"));
        EXPECT_TRUE(writer(path("abonents.dat"))) << name;
        EXPECT_TRUE(fs::is_symlink(path("abonents.dat"))) << name;
        EXPECT_NE(read("real/abonents.dat"), "1=old") << name;
        // Only the link and the real folder may remain, with no temporary beside either.
        EXPECT_EQ(entries(), (std::vector<std::string>{"abonents.dat", "real"})) << name;
    }
}

// Removing the file first makes every writer go down the creation path.
TEST_F(FileReplace, AMissingFileIsCreatedAndNothingElseIsLeft)
{
    for (const auto& [name, writer] : Writers()) {
        fs::remove(path("new.dat"));
        EXPECT_TRUE(writer(path("new.dat"))) << name;
        EXPECT_FALSE(read("new.dat").empty()) << name;
        EXPECT_EQ(entries(), std::vector<std::string>{"new.dat"}) << name;
    }
    // Creation fails when the folder is missing, and also when the path names a directory.
    EXPECT_FALSE(WriteFileAtomically(path("missing-dir/x.dat"), "x"));
    fs::create_directory(path("adir"));
    EXPECT_FALSE(WriteFileAtomically(path("adir"), "x"));
}

// Each refusal says its own reason, whatever an earlier call left in errno,
// and leaves everything as it was.
TEST_F(FileReplace, EveryRefusalSaysItsOwnReason)
{
    // make builds the situation in the emptied folder. name is relative to the folder, and an
    // empty name is passed through as an empty path.
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string name;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"a read-only file",
         [this] {
             write("book.dat", "old");
             ::chmod(path("book.dat").c_str(), 0444);
         },
         "book.dat", "the file is read-only"},
        {"a folder", [this] { fs::create_directory(path("book.dat")); }, "book.dat", "it is not a regular file"},
        {"a missing folder", [] {}, "missing/book.dat", std::strerror(ENOENT)},
        {"a link into a missing folder", [this] { fs::create_symlink("missing/book.dat", path("book.dat")); },
         "book.dat", std::strerror(ENOENT)},
        {"a loop of links",
         [this] {
             fs::create_symlink("other.dat", path("book.dat"));
             fs::create_symlink("book.dat", path("other.dat"));
         },
         "book.dat", std::strerror(ELOOP)},
        {"no name", [] {}, "", "no file name given"},
    };
    for (const Case& c : cases) {
        // remove_all clears whatever earlier cases left, including folders and link loops.
        for (const std::string& name : entries())
            fs::remove_all(path(name));
        c.make();
        const std::vector<std::string> before = entries();
        // Presetting reason to "stale" and errno to ENOENT catches a refusal that leaves the
        // reason untouched or reports an errno from before the call. The read-only case, for
        // example, must not say strerror(ENOENT).
        std::string reason = "stale";
        errno = ENOENT;
        EXPECT_FALSE(WriteFileAtomically(c.name.empty() ? std::string() : path(c.name), "new", &reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        // A refusal must not add or remove any entry.
        EXPECT_EQ(entries(), before) << c.what;
    }
    // The writers that throw carry the same reason.
    write("book.dat", "old");
    ::chmod(path("book.dat").c_str(), 0444);
    // WriteTextFileLines reports a refusal by throwing runtime_error. A normal return counts as a
    // failure, and the message must carry the same reason text.
    try {
        WriteTextFileLines(path("book.dat"), {"new"});
        ADD_FAILURE() << "a read-only file was written";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("the file is read-only"), std::string::npos) << error.what();
    }
    EXPECT_EQ(read("book.dat"), "old");
}

// The second call returns Exists and the first contents stay. A dangling link counts as existing,
// so no file appears at its target.
TEST_F(FileReplace, CreationNeverReplacesAndLeavesNothingElse)
{
    std::string reason;
    EXPECT_EQ(CreateFileAtomically(path("table.dbf"), "first", &reason), TFileCreate::Created);
    EXPECT_EQ(CreateFileAtomically(path("table.dbf"), "second", &reason), TFileCreate::Exists);
    EXPECT_EQ(read("table.dbf"), "first");
    // A link that points nowhere still holds the name: nothing is written through it.
    fs::create_symlink("elsewhere.dbf", path("link.dbf"));
    EXPECT_EQ(CreateFileAtomically(path("link.dbf"), "x", &reason), TFileCreate::Exists);
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.dbf", "table.dbf"}));
    EXPECT_EQ(CreateFileAtomically(path("missing/table.dbf"), "x", &reason), TFileCreate::Failed);
    EXPECT_EQ(reason, std::strerror(ENOENT));
}

// A kill in the middle of a write leaves its temporary; the file's next holder removes those
// whose process ended, and nothing else of the folder.
TEST_F(FileReplace, StaleTemporariesOfTheFileAreRemovedAndNothingElse)
{
    // Three process ids: one from a process that has ended, the parent which is still running, and
    // this process itself. The table expects temporaries of the ended process and of this process
    // to be removed, and those of the running parent to be kept.
    const std::string dead = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    fs::create_directory(path("sub"));
    write("sub/real.mdx", "index");
    fs::create_symlink("sub/real.mdx", path("Vostrel.mdx"));
    // The bool says whether the sweep must delete the file. The sweep covers names beside the link
    // and beside the file it points to, but not other targets or other folders.
    const std::vector<std::pair<std::string, bool>> files = {
        {"Vostrel.mdx.tmp" + dead + "_3", true},     // beside the link: a creation's
        {"sub/real.mdx.tmp" + dead + "_0", true},    // beside the link's file: a replacement's
        {"Vostrel.mdx.tmp" + self + "_12", true},    // this process writes none now
        {"Vostrel.mdx.tmp" + running + "_1", false}, // a running process may be writing it
        {"Vostrel.mdx.tmp", false},                  // names of other kinds
        {"Vostrel.mdx.tmp" + dead, false},
        {"Vostrel.mdx.tmp" + dead + "_x", false},
        {"Vostrel.mdx.tmp" + dead + "_3.bak", false},
        {"Vostrel.mdx.tmp_" + dead, false},
        {"Vostrel.mdxtmp" + dead + "_3", false},
        {"Vostrel.dbf.tmp" + dead + "_0", false},     // another file's
        {"sub/Vostrel.mdx.tmp" + dead + "_0", false}, // a file of that name in another folder
        {"xVostrel.mdx.tmp" + dead + "_0", false},
    };
    for (const auto& [name, removed] : files)
        write(name, "temporary");
    // A directory and a symlink with well-formed stale names must survive, so only regular files
    // are removed.
    fs::create_directory(path("Vostrel.mdx.tmp" + dead + "_7"));
    fs::create_symlink("sub/real.mdx", path("Vostrel.mdx.tmp" + dead + "_8"));

    RemoveStaleTemporaries(path("Vostrel.mdx"));

    for (const auto& [name, removed] : files)
        EXPECT_EQ(fs::exists(path(name)), !removed) << name;
    EXPECT_TRUE(fs::is_directory(path("Vostrel.mdx.tmp" + dead + "_7")));
    EXPECT_TRUE(fs::is_symlink(path("Vostrel.mdx.tmp" + dead + "_8")));
    EXPECT_EQ(read("Vostrel.mdx"), "index");

    // By a name rule, in one folder.
    write("Vostrel-past-1.dbf.tmp" + dead + "_0", "temporary");
    // Here a predicate on the target name chooses the files; rfind with position 0 is a prefix
    // test. The .dbf temporary stays because its target lacks the prefix.
    RemoveStaleTemporariesIn(dir_, [](std::string_view target) { return target.rfind("Vostrel-past-", 0) == 0; });
    EXPECT_FALSE(fs::exists(path("Vostrel-past-1.dbf.tmp" + dead + "_0")));
    EXPECT_TRUE(fs::exists(path("Vostrel.dbf.tmp" + dead + "_0")));
}

// Only a name the routines themselves give is taken for their temporary: another program's
// file that merely looks like one stays.
TEST_F(FileReplace, StaleTemporariesAreOnlyNamesTheRoutinesGive)
{
    // Edge cases of the numeric parts. The process id must lie in 1..2147483647 and the counter in
    // 0..4294967295. Both must be plain decimal with no sign, no leading zeros and no extra
    // characters.
    const std::string dead = std::to_string(EndedProcess());
    const std::vector<std::pair<std::string, bool>> files = {
        {"Vostrel.dbf.tmp" + dead + "_0", true},
        {"Vostrel.dbf.tmp" + dead + "_4294967295", true}, // the counter's last value
        {"Vostrel.dbf.tmp2147483647_1", true},            // the largest process id
        {"Vostrel.dbf.tmp0_0", false},                    // no process has id 0
        {"Vostrel.dbf.tmp0" + dead + "_1", false},        // leading zeros
        {"Vostrel.dbf.tmp" + dead + "_01", false},
        {"Vostrel.dbf.tmp" + dead + "_00", false},
        {"Vostrel.dbf.tmp+" + dead + "_1", false},
        {"Vostrel.dbf.tmp-" + dead + "_1", false},
        {"Vostrel.dbf.tmp2147483648_1", false}, // past any process id
        {"Vostrel.dbf.tmp99999999999999999999_1", false},
        {"Vostrel.dbf.tmp" + dead + "_4294967296", false}, // past the counter
        {"Vostrel.dbf.tmp" + dead + "_" + std::string(30, '7'), false},
        {"Vostrel.dbf.tmp" + dead + "_1_2", false},
        {"Vostrel.dbf.tmp" + dead + "_ 1", false},
    };
    for (const auto& [name, removed] : files)
        write(name, "temporary");

    RemoveStaleTemporaries(path("Vostrel.dbf"));

    for (const auto& [name, removed] : files)
        EXPECT_EQ(fs::exists(path(name)), !removed) << name;
}

} // namespace
