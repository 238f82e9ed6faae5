// The service query over unit-file folders: the default instance's unit and what is reported of it.
#include "service_query.h"

#include "unit_fixture.h"

#include "platform/error.h"

#include <gtest/gtest.h>

namespace vendrel {
namespace {

using test::UnitFolders;

// Queries Firebird services from systemd unit files that the tests write into temporary "etc" and
// "lib" folders. units.settings() hands those folders to the query; runServiceQuery returns the
// answer as text, whereas queryServiceConfig returns its fields, with an empty serviceName when no
// service matches. The default instance name used here is no unit's file name: it stands for
// whichever Firebird server the query selects.
const QString kDefault = QString::fromLatin1(kDefaultInstanceName);

TEST(ServiceQuery, ReportsTheDebianServerUnitWithTheProbedKeys) {
    UnitFolders units;
    units.writeService("lib", QStringLiteral("firebird3.0.service"),
                       QStringLiteral("/usr/sbin/fbguard -daemon -forever"),
                       QStringLiteral("Firebird Database Server ( SuperServer )"));
    // An unrelated service beside the server, which the query has to pass over.
    units.writeService("lib", QStringLiteral("ssh.service"), QStringLiteral("/usr/sbin/sshd -D"));

    const QString answer = runServiceQuery({QStringLiteral("qc"), kDefault}, units.settings());

    EXPECT_TRUE(answer.contains(QStringLiteral("SERVICE_NAME: firebird3.0\n"))) << answer.toStdString();
    // The unit was written but not enabled, hence a start on demand; enabling it gives "2
    // AUTO_START".
    EXPECT_TRUE(answer.contains(QStringLiteral("START_TYPE         : 3   DEMAND_START\n")));
    EXPECT_TRUE(answer.contains(QStringLiteral("BINARY_PATH_NAME   : /usr/sbin/fbguard -daemon -forever\n")));
    EXPECT_TRUE(
        answer.contains(QStringLiteral("DISPLAY_NAME       : Firebird Database Server ( SuperServer )\n")));
}

TEST(ServiceQuery, AnEnabledUnitStartsAutomatically) {
    UnitFolders units;
    units.writeService("lib", QStringLiteral("firebird3.0.service"), QStringLiteral("/usr/sbin/fbguard"));
    units.enable(QStringLiteral("firebird3.0.service"));

    EXPECT_EQ(queryServiceConfig(kDefault, units.settings()).startType, QStringLiteral("2   AUTO_START"));
}

TEST(ServiceQuery, AServiceThatIsNotInstalledGivesAnErrorTextWithoutKeys) {
    UnitFolders units;
    units.writeService("lib", QStringLiteral("ssh.service"), QStringLiteral("/usr/sbin/sshd -D"));
    // A name ending in "@" is a systemd template, not a service that can run by itself, so it must
    // not count as an installed server.
    units.writeService("lib", QStringLiteral("firebird3.0-classic@.service"),
                       QStringLiteral("/usr/sbin/firebird"));

    const QString answer = runServiceQuery({QStringLiteral("qc"), kDefault}, units.settings());

    EXPECT_TRUE(answer.startsWith(QStringLiteral("[SC] OpenService FAILED"))) << answer.toStdString();
    // A reader that searches the answer for these keys must not find them in an error text,
    // whatever the letter case.
    for (const char* key : {"SERVICE_NAME", "START_TYPE", "BINARY_PATH_NAME"})
        EXPECT_FALSE(answer.contains(QLatin1String(key), Qt::CaseInsensitive)) << key;
}

TEST(ServiceQuery, MissingFoldersAreNoFailure) {
    // Neither folder exists. That counts as "not installed" and gives an empty name, unlike an
    // unreadable unit file, which throws.
    const ServiceQuerySettings settings{
        {QStringLiteral("/nonexistent/etc"), QStringLiteral("/nonexistent/lib")}};
    EXPECT_TRUE(queryServiceConfig(kDefault, settings).serviceName.isEmpty());
}

TEST(ServiceQuery, AnEarlierFolderHidesTheSameUnitAndAMaskedUnitIsNotInstalled) {
    UnitFolders units;
    units.writeService("lib", QStringLiteral("firebird3.0.service"), QStringLiteral("/usr/sbin/fbguard"));
    // Same file name in both folders: the one in "etc" wins, although "lib" was written first.
    units.writeService("etc", QStringLiteral("firebird3.0.service"),
                       QStringLiteral("/opt/Firebird_3_0/bin/fbguard"));
    EXPECT_EQ(queryServiceConfig(kDefault, units.settings()).binaryPathName,
              QStringLiteral("/opt/Firebird_3_0/bin/fbguard"));

    UnitFolders masked;
    masked.writeService("lib", QStringLiteral("firebird3.0.service"), QStringLiteral("/usr/sbin/fbguard"));
    // A link to /dev/null is how systemd masks a unit. It has to hide the valid file in "lib"
    // instead of letting the search fall through to it.
    masked.link("etc", QStringLiteral("firebird3.0.service"), QStringLiteral("/dev/null"));
    EXPECT_TRUE(queryServiceConfig(kDefault, masked.settings()).serviceName.isEmpty());
}

TEST(ServiceQuery, OfTwoServersTheEnabledOneIsTheDefaultInstanceOtherwiseTheFirstByName) {
    UnitFolders units;
    units.writeService("lib", QStringLiteral("firebird3.0.service"), QStringLiteral("/usr/sbin/fbguard"));
    units.writeService("lib", QStringLiteral("firebird4.0.service"),
                       QStringLiteral("/usr/lib/firebird4/fbguard"));
    // Neither unit is enabled, so the order of names decides, and 3.0 comes before 4.0.
    EXPECT_EQ(queryServiceConfig(kDefault, units.settings()).serviceName, QStringLiteral("firebird3.0"));

    // Being enabled outranks the order of names, so the answer changes to 4.0.
    units.enable(QStringLiteral("firebird4.0.service"));
    EXPECT_EQ(queryServiceConfig(kDefault, units.settings()).serviceName, QStringLiteral("firebird4.0"));
}

TEST(ServiceQuery, DropInsPrefixesAndContinuedLinesShapeTheProgramPath) {
    UnitFolders units;
    // The "-" before the path is a systemd prefix and not part of the program. The backslash and
    // line break become one blank, so the blank before them, that one and the two of the indent
    // make the four expected below.
    units.write("lib", QStringLiteral("firebird3.0.service"),
                QStringLiteral("[Service]\nExecStart=-/usr/sbin/fbguard \\\n  -daemon\n"));
    EXPECT_EQ(queryServiceConfig(kDefault, units.settings()).binaryPathName,
              QStringLiteral("/usr/sbin/fbguard    -daemon"));

    // The drop-in lies in "etc" while its unit is in "lib", so both folders contribute to one
    // service. The empty ExecStart= clears the earlier command, and the next line then sets the
    // only one left.
    units.write("etc", QStringLiteral("firebird3.0.service.d/override.conf"),
                QStringLiteral("[Service]\nExecStart=\nExecStart=/opt/Firebird_3_0/bin/fbguard -forever\n"));
    EXPECT_EQ(queryServiceConfig(kDefault, units.settings()).binaryPathName,
              QStringLiteral("/opt/Firebird_3_0/bin/fbguard -forever"));
}

TEST(ServiceQuery, AServiceIsAlsoFoundByItsOwnName) {
    UnitFolders units;
    units.writeService("lib", QStringLiteral("firebird3.0.service"), QStringLiteral("/usr/sbin/fbguard"));
    EXPECT_EQ(queryServiceConfig(QStringLiteral("firebird3.0"), units.settings()).serviceName,
              QStringLiteral("firebird3.0"));
    // No ssh unit was written, and a name that is not found must not fall back to the Firebird
    // server in the folder.
    EXPECT_TRUE(queryServiceConfig(QStringLiteral("ssh"), units.settings()).serviceName.isEmpty());
}

TEST(ServiceQuery, AnUnreadableUnitFileFailsTheQuery) {
    UnitFolders units;
    // A link without a target: the folder lists the unit, but opening it fails. This has to
    // surface as an IoError and not pass for a service that is not installed.
    units.link("lib", QStringLiteral("firebird3.0.service"), units.folder("lib") + QStringLiteral("/gone"));
    EXPECT_THROW(runServiceQuery({QStringLiteral("qc"), kDefault}, units.settings()), plat::IoError);
}

TEST(ServiceQuery, RefusesAnUnknownCommand) {
    // The settings name no folders, so the error can come only from the command itself. An empty
    // argument list is refused in the same way.
    EXPECT_THROW(runServiceQuery({QStringLiteral("delete"), kDefault}, ServiceQuerySettings{}), plat::Error);
    EXPECT_THROW(runServiceQuery({}, ServiceQuerySettings{}), plat::Error);
}

} // namespace
} // namespace vendrel
