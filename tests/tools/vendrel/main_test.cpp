// The vendrel program as installers run it: one line on standard output, exit code 0.
#include "unit_fixture.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace vendrel {
namespace {

// Starts the built vendrel binary and checks the line it prints and its exit code. runVendrel
// passes the unit folders through an environment variable, so the first two tests see only
// temporary folders, while the last one passes none and queries the machine itself.
struct ProgramRun {
    int exitCode = -1;
    QString output;
};

ProgramRun runVendrel(const QStringList& arguments, const QString& unitPath = QString()) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed first so that an empty unitPath really means the program's own default folders, even
    // if the caller's shell sets the variable.
    env.remove(QString::fromLatin1(kUnitPathVariable));
    if (!unitPath.isEmpty())
        env.insert(QString::fromLatin1(kUnitPathVariable), unitPath);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KELB_BIN_DIR "/vendrel"), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput())};
}

TEST(VendrelProgram, ReadsTheUnitFoldersOfItsSettingAndIgnoresArguments) {
    test::UnitFolders units;
    units.writeService("lib", QStringLiteral("firebird-superserver.service"),
                       QStringLiteral("/opt/Firebird_5_0/bin/fbguard"));
    // The folders are joined with a colon, "etc" ahead of "lib". Only "lib" holds a unit, whose
    // file name carries no version, so the "50" in the answer comes from Firebird_5_0 in the
    // program path.
    const QString path = units.folder("etc") + QLatin1Char(':') + units.folder("lib");

    const ProgramRun run = runVendrel({QStringLiteral("--whatever"), QStringLiteral("x")}, path);
    EXPECT_EQ(run.output, QStringLiteral("1 Firebird50\n"));
    EXPECT_EQ(run.exitCode, 0);
}

TEST(VendrelProgram, EndsWithExitCodeZeroWhenTheQueryFails) {
    test::UnitFolders units;
    // The link points to a file that does not exist, so the unit is listed but cannot be read.
    units.link("lib", QStringLiteral("firebird3.0.service"), units.folder("lib") + QStringLiteral("/gone"));
    const ProgramRun run = runVendrel({}, units.folder("lib"));
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("Error: "))) << run.output.toStdString();
    EXPECT_TRUE(run.output.endsWith(QLatin1Char('\n')));
    // Together with the check for a final newline, this proves that the error is exactly one line.
    EXPECT_EQ(run.output.count(QLatin1Char('\n')), 1);
    // A failed query also ends with 0, so a caller can tell it only by the "Error: " text.
    EXPECT_EQ(run.exitCode, 0);
}

TEST(VendrelProgram, ReportsTheInstalledDebianServer) {
    // Debian's firebird3.0-server installs this unit; the machine's own answer is the probe's line.
    if (!QFileInfo::exists(QStringLiteral("/lib/systemd/system/firebird3.0.service")))
        GTEST_SKIP() << "firebird3.0-server is not installed";
    const ProgramRun run = runVendrel({});
    EXPECT_EQ(run.output, QStringLiteral("1 Firebird30\n"));
    EXPECT_EQ(run.exitCode, 0);
}

} // namespace
} // namespace vendrel
