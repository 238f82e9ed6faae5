// Tests of the message manager.
#include "src/common/dbcMsgMngr.h"

#include <gtest/gtest.h>

#include "src/common/objects/TGnrData.h"
#include "tests/support/qt_printers.h"

using namespace dravik;

// The messages keep the order in which they were added, whichever call added them, so index 1
// below is the script warning and index 2 the first error.
TEST(dbcMsgMngr, CountsAndSummaryByType) {
    TMsgManager m;
    EXPECT_FALSE(m.IsMsg());
    m.AddMsg(QStringLiteral("note"), mt_Inf);
    m.AddScriptMsg(QStringLiteral("odd"), QStringLiteral("a.sql"), 3, 7, mt_Wrn);
    EXPECT_TRUE(m.IsMsg());
    EXPECT_FALSE(m.IsErr());
    // Only warnings and information: no error summary.
    EXPECT_EQ(m.ErrSummary(), "");

    TGnrData anchor(nullptr);
    m.AddObjMsg(QStringLiteral("first"), &anchor, 1, 2, mt_Err);
    m.AddMsg(QStringLiteral("second"), mt_Err);
    // Only the errors are joined, in order, with a line break between them.
    EXPECT_EQ(m.ErrSummary(), "first\r\nsecond");
    EXPECT_EQ(m.ErrCount(), 2);
    EXPECT_EQ(m.WrnCount(), 1);
    EXPECT_EQ(m.InfCount(), 1);
    EXPECT_EQ(m.MsgCount(), 4);
    EXPECT_EQ(m.Messages()[1]->FileName, "a.sql");
    EXPECT_EQ(m.Messages()[1]->PosY, 7);
    EXPECT_EQ(m.Messages()[2]->Obj, &anchor);

    TMsgManager copy;
    copy.CopyFrom(nullptr);
    copy.CopyFrom(&m);
    // Copying from null or from itself must change nothing: the four messages remain, and they
    // also outlast the clearing of the source.
    copy.CopyFrom(&copy);
    EXPECT_EQ(copy.MsgCount(), 4);
    EXPECT_EQ(copy.ErrSummary(), m.ErrSummary());
    m.Clear();
    EXPECT_FALSE(m.IsMsg());
    EXPECT_EQ(copy.MsgCount(), 4);
}
