// File names of written reports.
#include "app/reports_core.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/test_files.h"

TEST(ReportsCore, ReportFileNamesStayInTheirFolderAndNeverReplaceAnEarlierReport) {
    QTemporaryDir dir;
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7));
    struct Case {
        const char* code;
        const char* name;
    };
    // Characters such as dots, slashes, blanks and angle brackets each become one underscore: the
    // six in "../../" give six, after the one that follows "Report". An empty code is replaced by
    // "Report".
    const Case cases[] = {
        {"Report01", "Report_Report01_20260304_050607.docx"},
        {"../../etc/x", "Report_______etc_x_20260304_050607.docx"},
        {"a/b <c>", "Report_a_b__c__20260304_050607.docx"},
        {"", "Report_Report_20260304_050607.docx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelb::reportFilePath(dir.path(), c.code, time, "docx"), dir.filePath(c.name)) << c.code;
    // The loop only asked for paths. With this file really on disk, the same code and second must
    // yield "_2".
    kelb::test::writeFile(dir.filePath("Report_Report01_20260304_050607.docx"), "earlier");
    EXPECT_EQ(kelb::reportFilePath(dir.path(), "Report01", time, "docx"),
              dir.filePath("Report_Report01_20260304_050607_2.docx"));
}
