// What the fuzz targets found, each from its reproducer.
#include "ListsTestUtil.h"
#include "MemoryRows.h"
#include "app/core/CallListFiles.h"

#include <gtest/gtest.h>

#include <string>

// A "#" in a call list line's DateTime was written back as a blank, so a
// loaded list did not save the bytes it was loaded from. The reproducer was
// the line "#=".
TEST(FuzzFindings, CallListDateTimeKeepsItsHashThroughSaveAndLoad)
{
    ScratchDir dir;
    for (const std::string line : {"#=", "2009.01.05 10#15:30=9121234567#x#G", "a#b=c#d"}) {
        const std::string path = dir.File("0123456789.lst");
        WriteBytes(path, line + "\n");
        MemoryRows rows;
        ASSERT_TRUE(LoadCallListFile(rows, path, "0123456789", 0, true));
        const std::string saved = dir.File("saved.lst");
        SaveCallListFile(rows, saved, "0123456789", true, false);
        EXPECT_EQ(ReadBytes(saved), line + "\n") << line;
        MemoryRows again;
        ASSERT_TRUE(LoadCallListFile(again, saved, "0123456789", 0, true));
        ASSERT_EQ(again.rows.size(), 1u);
        EXPECT_EQ(again.rows[0], rows.rows[0]) << line;
    }
}
