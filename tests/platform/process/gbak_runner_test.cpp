// What the programs say about a run of gbak that did not succeed, for each way it can end.
#include "platform/process/gbak_runner.h"

#include <gtest/gtest.h>

namespace {

using plat::process::GbakEnd;
using plat::process::Outcome;

// A run that finished is described by its exit code, and one that did not by the runner's own
// error text, passed on unchanged. Success gives an empty text.
TEST(GbakFailure, SaysHowGbakEndedOrWhereItsFileIsKept) {
    const QString target = QStringLiteral("/b/KELB7_202601011200.gbak");
    const struct {
        GbakEnd end;
        Outcome outcome;
        int exitCode;
        const char* expected;
    } cases[] = {
        {GbakEnd::Succeeded, Outcome::Finished, 0, ""},
        {GbakEnd::Failed, Outcome::Finished, 2, "gbak ended with exit code 2"},
        {GbakEnd::Failed, Outcome::TimedOut, -1, "gbak did not answer"},
        {GbakEnd::FailedToStart, Outcome::FailedToStart, -1, "gbak did not answer"},
        {GbakEnd::WroteNoFile, Outcome::Finished, 0, "gbak ended with exit code 0 but wrote no file"},
        {GbakEnd::NotRenamed, Outcome::Finished, 0,
         "the backup could not be renamed to /b/KELB7_202601011200.gbak; it is kept as "
         "/b/KELB7_202601011200.gbak.part-7"},
    };
    for (const auto& c : cases) {
        plat::process::GbakResult result;
        result.end = c.end;
        result.run.outcome = c.outcome;
        result.run.exitCode = c.exitCode;
        // The runner has an error text only for a run that did not finish, so the cases are filled
        // in the same way.
        if (c.outcome != Outcome::Finished)
            result.run.errorText = QStringLiteral("gbak did not answer");
        // The partial file and the error line are set in every case, yet only the failed rename
        // may name the partial file, and no text repeats gbak's own output.
        result.partialFile = target + QStringLiteral(".part-7");
        result.errorLines = {QStringLiteral("gbak: ERROR:I/O error")};
        EXPECT_EQ(plat::process::gbakFailure(result, target, QStringLiteral("the backup")),
                  QString::fromLatin1(c.expected))
            << int(c.end);
    }
}

} // namespace
