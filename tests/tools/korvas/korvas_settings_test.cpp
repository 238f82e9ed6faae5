// Where the migration tool's accounts come from, and the refusal of a file that others can read.
#include "korvas_settings.h"

#include "korvas_fixture.h"

#include "platform/error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korvas {
namespace {

// Loads settings from a configuration file in a temporary folder and checks which source wins: the
// defaults, the file or an environment variable. The fixture's environment() names the file's path
// but does not create the file, so a test that never calls writeConfig covers the case of a
// missing file. Tests that need content write it first, then pass the environment to
// loadKorvasSettings and check either the accounts or the text of the error thrown. The last test
// needs no file, as it compares only the path that korvasConfigPath builds.
class KorvasSettingsTest : public ::testing::Test {
protected:
    QProcessEnvironment environment() const {
        // Starts empty instead of from systemEnvironment(), so account variables set on the
        // developer's machine cannot change the results.
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(kConfigVariable), configPath());
        return env;
    }
    QString configPath() const { return mDir.path() + QStringLiteral("/korvas.conf"); }
    void writeConfig(const QByteArray& text,
                     QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) const {
        test::writeFile(configPath(), text);
        // Replaces the whole permission set once the file exists, so the result does not depend on
        // the umask; by default that is mode 0600.
        QFile::setPermissions(configPath(), permissions);
    }

    QTemporaryDir mDir;
};

TEST_F(KorvasSettingsTest, WithoutFileOrVariablesTheDefaultsHold) {
    const KorvasSettings settings = loadKorvasSettings(environment());
    const KorvasSettings defaults;
    EXPECT_EQ(settings.User25, QStringLiteral("SYSDBA"));
    EXPECT_EQ(settings.User50, QStringLiteral("SYSDBA"));
    EXPECT_EQ(settings.Pass25, defaults.Pass25);
    EXPECT_EQ(settings.Pass50, defaults.Pass50);
}

TEST_F(KorvasSettingsTest, TheFileSetsTheAccountsAndNonEmptyVariablesOverrideIt) {
    // Shows what the parser accepts: a comment, an empty line, keys in any letter case, and a
    // value cut at the first "=" and trimmed, so "  with = sign " gives "with = sign". The file
    // has no User50, which therefore stays SYSDBA.
    writeConfig("# accounts of the two servers\n\nuser25 = OLDADMIN\nPassword25 = file25\n"
                "PASSWORD50=  with = sign \n");
    QProcessEnvironment env = environment();
    KorvasSettings settings = loadKorvasSettings(env);
    EXPECT_EQ(settings.User25, QStringLiteral("OLDADMIN"));
    EXPECT_EQ(settings.Pass25, QStringLiteral("file25"));
    EXPECT_EQ(settings.User50, QStringLiteral("SYSDBA"));
    EXPECT_EQ(settings.Pass50, QStringLiteral("with = sign"));

    env.insert(QString::fromLatin1(kPassword25Variable), QStringLiteral("env25"));
    env.insert(QString::fromLatin1(kUser50Variable), QStringLiteral("NEWADMIN"));
    // Present but empty, so the password from the file has to survive.
    env.insert(QString::fromLatin1(kPassword50Variable), QString());
    settings = loadKorvasSettings(env);
    EXPECT_EQ(settings.Pass25, QStringLiteral("env25"));
    EXPECT_EQ(settings.User50, QStringLiteral("NEWADMIN"));
    EXPECT_EQ(settings.Pass50, QStringLiteral("with = sign"));
}

TEST_F(KorvasSettingsTest, AFileTheGroupOrOthersCanReadIsRefusedWithoutShowingItsContent) {
    // One extra bit per pass, giving modes 0640 and then 0604, so each bit must be enough for a
    // refusal by itself. The owner keeps write access, which lets the second pass rewrite the
    // file.
    for (const QFile::Permission extra : {QFile::ReadGroup, QFile::ReadOther}) {
        writeConfig("Password50 = s3cr3t\n", QFile::ReadOwner | QFile::WriteOwner | extra);
        try {
            loadKorvasSettings(environment());
            ADD_FAILURE() << "a shared configuration file was accepted";
        } catch (const plat::Error& e) {
            EXPECT_TRUE(e.message().contains(configPath())) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("chmod 600")));
            EXPECT_FALSE(e.message().contains(QStringLiteral("s3cr3t")));
        }
    }
}

TEST_F(KorvasSettingsTest, AnUnknownLineIsRefusedWithoutShowingIt) {
    writeConfig("Password25 = a\nPasword50 = s3cr3t\n");
    try {
        loadKorvasSettings(environment());
        ADD_FAILURE() << "a mistyped key was accepted";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("line 2"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("s3cr3t")));
    }
}

TEST(KorvasConfigPath, DefaultsToTheUsersConfigurationFolder) {
    QProcessEnvironment env;
    // The variables add up, and each one inserted outranks those before it: HOME gives ~/.config,
    // XDG_CONFIG_HOME replaces that folder, and kConfigVariable holds the complete file path.
    env.insert(QStringLiteral("HOME"), QStringLiteral("/home/eng"));
    EXPECT_EQ(korvasConfigPath(env), QStringLiteral("/home/eng/.config/KELB7/korvas.conf"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/cfg"));
    EXPECT_EQ(korvasConfigPath(env), QStringLiteral("/cfg/KELB7/korvas.conf"));
    env.insert(QString::fromLatin1(kConfigVariable), QStringLiteral("/etc/kelb7/korvas.conf"));
    EXPECT_EQ(korvasConfigPath(env), QStringLiteral("/etc/kelb7/korvas.conf"));
}

} // namespace
} // namespace korvas
