// The scenario editor's exchange commands: the messages, label and memo of an export and an import, and the
// two buttons' dialogs.
#include "scenarios/exchange/krel_exchange.h"

#include "tests/scenarios/exchange/krel_fixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

using kelb::KrelExchange;
namespace krel = kelb::krel;

namespace {

// Runs the editor's exchange commands with a bare label and memo in place of the editor, and
// checks what the user gets to see. The lower tests call the export and import directly and
// compare return value, messages, label and memo. The last one goes through the button commands,
// which ask for a path and then call the function handed to them. Expected texts depend on order,
// because dialogs are recorded in sequence and cleared between steps; the import goes into the
// current project of the shared settings.
class KrelExchangeFormTest : public kelb::test::KrelTest {
protected:
    void SetUp() override {
        KrelTest::SetUp();
        g().UserDir = files.path() + "/";
        label = new QLabel(&form);
        memo = new QPlainTextEdit(&form);
    }
    QString path(const QString& name) { return files.filePath(name); }

    QWidget form;
    QLabel* label = nullptr;
    QPlainTextEdit* memo = nullptr;
};

} // namespace

TEST_F(KrelExchangeFormTest, ExportSaysWhatItDid) {
    const int sc = addRichScenario("S1", 0, 0);
    KrelExchange exchange(*context, &form, label, memo);
    // The last argument asks for the success message; with false a good export stays silent and
    // only the return value tells.
    EXPECT_TRUE(exchange.ExportKrelFile(sc, path("s.kelb"), false));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_TRUE(exchange.ExportKrelFile(sc, path("s.kelb"), true));
    EXPECT_EQ(dialogs.texts(), QStringList{krel::kMsgScenarioSaved});
    dialogs.clear();
    EXPECT_FALSE(exchange.ExportKrelFile(sc, path("no/such/folder/s.kelb"), true));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Error creating the output file: "))
        << dialogs.texts()[0].toStdString();
    // A failed export is also written to the log, with the same text as the dialog.
    EXPECT_TRUE(logged(dialogs.texts()[0]));
    // The form is usable again afterwards, without the last line count.
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(label->text(), QString());
}

TEST_F(KrelExchangeFormTest, ImportShowsTheReadersMessagesInOrder) {
    const int sc = addRichScenario("S1", 0, 1);
    krel::exportScenarioFile(db(), sc, path("s.kelb"));
    const int lines = int(fileLines(path("s.kelb")).size());
    KrelExchange exchange(*context, &form, label, memo);

    // The label shows the count beside its message, and is cleared once the import is over.
    QStringList labelWhileShown;
    // Reads the label while the message is up, the only moment when the count can be seen there,
    // since it is empty again once the import returns.
    dialogs.onMessage = [&](const QString&) { labelWhileShown << label->text(); };
    EXPECT_TRUE(exchange.ImportKrelFile(path("s.kelb")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Imported Lines: %1").arg(lines)});
    EXPECT_EQ(labelWhileShown, QStringList{QStringLiteral("Imported Lines: %1").arg(lines)});
    EXPECT_EQ(label->text(), QString());
    // The callback refers to a local list and would go on adding to it at each later message of
    // this test.
    dialogs.onMessage = nullptr;
    EXPECT_EQ(scalar(QStringLiteral("select SC_PR_ID from SCENARIOS where SC_ID = %1")
                         .arg(exchange.importedScenarioId())),
              projectId);

    // A damaged file: the reader's message (also in the memo), then the line count; nothing kept.
    QByteArray bytes = kelb::test::readFile(path("s.kelb"));
    // The empty grid block is the last line of this file, so the added empty line follows the end.
    // A file of N lines has the indexes 0 to N - 1, which makes the break line N, the same number
    // as the line count.
    bytes.replace("Table;Grid_Points;0\r\n", "Table;Grid_Points;0\r\n\r\n");
    kelb::test::writeFile(path("d.kelb"), bytes);
    dialogs.clear();
    const auto before = rowCounts();
    EXPECT_FALSE(exchange.ImportKrelFile(path("d.kelb")));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Scenario Import break; Line: %1").arg(lines),
                                            QStringLiteral("Imported Lines: %1").arg(lines)}));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Scenario Import break; Line: %1").arg(lines));
    // A failed import sets the id back to -1, so the id of the earlier success cannot be taken for
    // a new scenario.
    EXPECT_EQ(exchange.importedScenarioId(), -1);
    EXPECT_EQ(rowCounts(), before);

    // Other units: the line count, then the units message.
    g().CurrentProjectID = addProject("ENGLISH", 1, 0);
    // Counted again because adding the project has itself added a row.
    const auto english = rowCounts();
    dialogs.clear();
    EXPECT_FALSE(exchange.ImportKrelFile(path("s.kelb")));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Imported Lines: %1").arg(lines), krel::kMsgUnitsMismatch}));
    EXPECT_EQ(rowCounts(), english);
}

TEST_F(KrelExchangeFormTest, TheButtonsAskForTheFileAndReport) {
    const int sc = addRichScenario("S1.2", 1, 0);
    KrelExchange exchange(*context, &form, label, memo);
    auto exportFile = [&](int id, const QString& file) { return exchange.ExportKrelFile(id, file, true); };
    auto importFile = [&](const QString& file) { return exchange.ImportKrelFile(file); };

    // An empty path stands for a cancelled file dialog: the introduction and the dialog appear,
    // and no export or message follows.
    dialogs.queuePath(QString());
    exchange.exportScenarioCommand(sc, "S1.2", exportFile);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(
        dialogs.shown()[0].text.startsWith("This procedure will export the KELB scenario input data"));
    EXPECT_EQ(dialogs.shown()[1].title, "Export Scenario File to ASCII");
    // The suggested name is built from the scenario's code with the dot turned into an underscore,
    // S1.2 to S1_2, in the user folder.
    EXPECT_EQ(dialogs.shown()[1].text, path("S1_2.kelb"));

    dialogs.clear();
    // Chosen without an extension; the command adds .kelb before it exports.
    dialogs.queuePath(path("mine"));
    exchange.exportScenarioCommand(sc, "S1.2", exportFile);
    // Index 2 because the introduction and the file dialog come first.
    EXPECT_EQ(dialogs.texts().value(2), krel::kMsgScenarioSaved);
    EXPECT_TRUE(QFile::exists(path("mine.kelb")));

    dialogs.clear();
    dialogs.queuePath(path("mine.kelb"));
    exchange.importScenarioCommand(importFile);
    EXPECT_EQ(dialogs.shown()[0].title, "Import ASCII File to Scenario");
    EXPECT_EQ(dialogs.texts().last(), krel::kMsgScenarioImported);

    dialogs.clear();
    kelb::test::writeFile(path("bad.kelb"), "not an exchange file\r\n");
    dialogs.queuePath(path("bad.kelb"));
    exchange.importScenarioCommand(importFile);
    // Skips the file dialog, as an import has no introduction. The reader's message and the line
    // count come from the import function, the closing message from the command when that function
    // returns false.
    EXPECT_EQ(dialogs.texts().mid(1),
              (QStringList{krel::kMsgNotScenarioFile, "Imported Lines: 0", krel::kMsgScenarioNotImported}));
}
