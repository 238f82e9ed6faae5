// Tests of scheduled events (other servers): their texts and schedules.
#include "src/common/objects/TEvtData.h"

#include <gtest/gtest.h>

#include "tests/src/common/recording_sql_exec.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

// Builds one event in memory and checks its text twice, bare and then with two schedules, so no
// server is needed. The object is changed between the checks, so their order matters.
TEST(TEvtData, TextsWithSchedules) {
    TObjs objs;
    TEvtData* e = addObject<TEvtData>(objs, QStringLiteral("E"));
    EXPECT_EQ(e->Def(), "CREATE EVENT E\r\n ENABLE");
    EXPECT_EQ(e->DropDef(), "DROP EVENT E");
    e->EventType = QStringLiteral("Connect");
    e->WhereCondition = QStringLiteral("event_condition('IdleTime') > 60");
    auto window = std::make_unique<TEvtSdlData>(e);
    window->ObjName = QStringLiteral("S1");
    window->StartTime = QStringLiteral("8:00");
    window->EndTime = QStringLiteral("18:00");
    window->EveryMinutes = 10;
    // Bits 0 and 2 are written as days 1 and 3, and the top bit as 0, which is listed first: ON(0,
    // 1, 3).
    window->DaysOfMonth = 0x80000000u | 1u | 4u;
    window->StartDate = QStringLiteral("2024-01-01");
    e->Schedules.add(QStringLiteral("S1"), std::move(window));
    auto start = std::make_unique<TEvtSdlData>(e);
    start->StartTime = QStringLiteral("1:00");
    start->EveryHours = 2;
    // Hours win over seconds: the expected text has EVERY 2 HOURS and no trace of the 5.
    start->EverySeconds = 5;
    e->Schedules.add(QString(), std::move(start));
    e->Enabled = false;
    e->EnableAt = QStringLiteral("ALL");
    e->setBody(QStringLiteral("BEGIN END"));
    EXPECT_EQ(e->Def(),
              "CREATE EVENT E\r\n TYPE Connect\r\n WHERE event_condition('IdleTime') > 60\r\n SCHEDULE "
              "S1 BETWEEN '8:00' AND '18:00' EVERY 10 MINUTES ON(0, 1, 3) START DATE '2024-01-01',\r\n "
              "SCHEDULE START TIME '1:00' EVERY 2 HOURS\r\n DISABLE AT ALL\r\nHANDLER\r\nBEGIN END");
}
