// The users manual the build writes from the help pages: its chapters, its bytes, its failures.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/kelb_version.h"
#include "tests/support/test_files.h"

namespace {

const QString kHelpFolder = QStringLiteral(KELB_SOURCE_DIR "/app/help");
const QString kBuiltManual = QStringLiteral(KELB_BIN_DIR "/KELB7.pdf");

struct ToolRun {
    int exitCode = -1;
    QString errors;
};

/// Runs the build's manual tool as the build does.
ToolRun makeManual(const QString& helpFolder, const QString& output) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_HASH_SEED", "0");
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(KELB_MANUAL_TOOL), {helpFolder, output, kelb::programVersion()});
    EXPECT_TRUE(tool.waitForFinished(120000));
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromLocal8Bit(tool.readAllStandardError())};
}

/// The text of a PDF file, whitespace runs made single blanks and ligatures spelled out.
QString pdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) could not read " << path.toStdString();
        return {};
    }
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // The PDF's fonts join letters into ligatures; the text compared is the letters.
    text.replace(QChar(0xFB03), QStringLiteral("ffi"))
        .replace(QChar(0xFB04), QStringLiteral("ffl"))
        .replace(QChar(0xFB00), QStringLiteral("ff"))
        .replace(QChar(0xFB01), QStringLiteral("fi"))
        .replace(QChar(0xFB02), QStringLiteral("fl"));
    return text.simplified();
}

/// The titles of the pages the contents page links to, in its order.
QStringList chapterTitles() {
    const QString contents = QString::fromUtf8(kelb::test::readFile(kHelpFolder + "/contents.html"));
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+\\.html)"));
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
    QStringList titles;
    for (auto it = link.globalMatch(contents); it.hasNext();) {
        const QString page =
            QString::fromUtf8(kelb::test::readFile(kHelpFolder + "/" + it.next().captured(1)));
        const QString t = title.match(page).captured(1).trimmed();
        if (!titles.contains(t))
            titles << t;
    }
    return titles;
}

TEST(Manual, TheBuildShipsItWithEveryHelpPageAsAChapterInTheContentsOrder) {
    ASSERT_TRUE(QFile::exists(kBuiltManual)) << "the build writes " << kBuiltManual.toStdString();
    EXPECT_TRUE(kelb::test::readFile(kBuiltManual).startsWith("%PDF-"));
    const QString text = pdfText(kBuiltManual);
    ASSERT_TRUE(text.startsWith("KELB7 Users Manual Version " + kelb::programVersion()))
        << text.left(200).toStdString();
    const QStringList titles = chapterTitles();
    ASSERT_GE(titles.size(), 15);
    EXPECT_TRUE(titles.contains("Managing Projects"));
    // The list of chapters, then each chapter under its title.
    qsizetype at = 0;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString entry = QString::number(i + 1) + ". " + titles[i];
        at = text.indexOf(entry, at);
        ASSERT_GE(at, 0) << "chapter list: " << entry.toStdString();
    }
    for (const QString& title : titles) {
        at = text.indexOf(title, at + 1);
        ASSERT_GE(at, 0) << "chapter: " << title.toStdString();
    }
    // The pages' own words, not only their titles.
    EXPECT_TRUE(text.contains("Archived_DB_")) << "the settings page";
    // The pages' navigation line ("Contents") is left out of the chapters.
    EXPECT_FALSE(text.contains("Contents " + titles[0])) << "the pages' navigation line is left out";
}

TEST(Manual, MakingItAgainFromTheSamePagesGivesTheShippedBytes) {
    // Also tells that the shipped manual is not older than its pages.
    QTemporaryDir dir;
    const QString again = dir.filePath("KELB7.pdf");
    const ToolRun run = makeManual(kHelpFolder, again);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(kelb::test::readFile(again), kelb::test::readFile(kBuiltManual));
}

TEST(Manual, APageThatCannotBeReadFailsTheToolAndKeepsTheEarlierManual) {
    QTemporaryDir dir;
    const QString pages = dir.filePath("help");
    QDir().mkpath(pages);
    for (const QString& name : QDir(kHelpFolder).entryList({"*.html", "*.css"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(kHelpFolder + "/" + name, pages + "/" + name));
    ASSERT_TRUE(QFile::remove(pages + "/settings.html")); // the contents page still links to it
    const QString output = dir.filePath("KELB7.pdf");
    kelb::test::writeFile(output, "the earlier manual");

    const ToolRun run = makeManual(pages, output);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("settings.html")) << run.errors.toStdString();
    EXPECT_EQ(kelb::test::readFile(output), "the earlier manual");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"KELB7.pdf"});
}

} // namespace
