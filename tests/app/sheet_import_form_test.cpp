// The worksheet import forms' select step driven headless: a large sheet is read with the window
// kept alive and can be cancelled, and its grid shows the sheet's texts.
#include "app/sheet_import_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "platform/feedback/feedback.h"
#include "platform/ui/busy_guard.h"
#include "platform/xlsx/workbook_writer.h"
#include "tests/app/app_form_fixture.h"

namespace {

// The family's form with nothing of its own to import into.
class PlainSheetForm : public SheetImportForm {
public:
    explicit PlainSheetForm(kelb::AppContext& context)
        : SheetImportForm(context, QStringLiteral("Import Rows")) {}

protected:
    QString readContext() override { return {}; }
    int requiredColumns() const override { return 3; }
    QString requiredColumnsText() const override { return {}; }
    QString importKind() const override { return QStringLiteral("Rows"); }
    QString importRows(int startRow, plat::Feedback& feedback) override {
        return importing ? importing(startRow, feedback) : QString();
    }

public:
    /// What the import does, when a test gives it something to do.
    std::function<QString(int startRow, plat::Feedback& feedback)> importing;
};

class SheetImportFormTest : public kelb::test::AppFormTest {
protected:
    // A CSV sheet of `rows` rows of three numbers under a header row.
    QString csv(int rows) {
        const QString path = home.filePath(QStringLiteral("points.csv"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text = "X,Y,Z\n";
        for (int i = 0; i < rows; ++i)
            text += QByteArray::number(i * 0.5, 'f', 2) + ',' + QByteArray::number(i % 991) + ",100.25\n";
        f.write(text);
        return path;
    }

    // The same rows as a workbook of one sheet.
    QString xlsx(int rows) {
        const QString path = home.filePath(QStringLiteral("points.xlsx"));
        plat::xlsx::Sheet sheet;
        sheet.header = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
        for (int i = 0; i < rows; ++i)
            sheet.rows.push_back({i * 0.5, double(i % 991), 100.25});
        plat::xlsx::writeWorkbook(path, {sheet});
        return path;
    }

    QStringList errors() {
        QStringList out;
        for (const kelb::test::ScriptedDialogs::Shown& s : dialogs.shown())
            if (s.text.startsWith(QLatin1String("Error: ")))
                out << s.text;
        return out;
    }
};

} // namespace

TEST_F(SheetImportFormTest, ALargeSheetIsReadWithTheWindowAliveAndCanBeCancelled) {
    for (const QString& path : {csv(400000), xlsx(400000)}) {
        SCOPED_TRACE(path.toStdString());
        dialogs.clearShown();
        PlainSheetForm form(*context);
        form.show();
        QApplication::processEvents();
        EXPECT_FALSE(form.pbLoad->isVisible());
        EXPECT_FALSE(form.btnCancelLoad->isVisible());

        // While the sheet is read the window takes its events (this timer's among them), the read
        // reports through the form's run with its progress and Cancel shown, the rest of the form
        // is out of use, and Cancel stops it.
        bool reading = false, firedWhileReading = false, busy = false, reported = false, cancelShown = false;
        QTimer poke;
        poke.setInterval(0);
        // The sheet chosen and read with the timer running.
        const auto readWhilePoked = [&] {
            poke.start();
            dialogs.queuePath(path);
            reading = true;
            form.btnSelectFile->click();
            reading = false;
            poke.stop();
        };
        QObject::connect(&poke, &QTimer::timeout, [&] {
            if (!reading || firedWhileReading)
                return;
            firedWhileReading = true;
            busy = plat::ui::BusyGuard::busy(&form) && !form.btnImport->isEnabled();
            reported = form.feedback() != nullptr && form.pbLoad->isVisible();
            cancelShown = form.btnCancelLoad->isVisible() && form.btnCancelLoad->isEnabled();
            // The form as the user sees it meanwhile.
            const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/app");
            QDir().mkpath(folder);
            form.grab().save(QDir(folder).filePath(QFileInfo(path).suffix() + "_sheet_being_read.png"));
            form.btnCancelLoad->click();
        });
        readWhilePoked();
        EXPECT_TRUE(firedWhileReading) << "the window took no events while the sheet was read";
        EXPECT_TRUE(busy);
        EXPECT_TRUE(reported);
        EXPECT_TRUE(cancelShown);
        EXPECT_EQ(form.StringGrid1->model()->rowCount(), 0) << "a cancelled read fills no grid";
        EXPECT_TRUE(form.fileName().isEmpty()) << "nor keeps the file it did not read";
        EXPECT_TRUE(form.lblFile->text().isEmpty());
        EXPECT_FALSE(form.pbLoad->isVisible());
        EXPECT_FALSE(form.btnCancelLoad->isVisible());
        EXPECT_EQ(errors(), QStringList());

        // Read to its end, with its progress moving; the grid then holds the sheet and the form is
        // back in use.
        int progress = 0;
        QObject::connect(&poke, &QTimer::timeout, [&] {
            if (reading)
                progress = std::max(progress, form.pbLoad->value());
        });
        readWhilePoked();
        EXPECT_GT(progress, 0);
        EXPECT_EQ(form.StringGrid1->model()->rowCount(), 400001);
        EXPECT_EQ(form.lblRows->text(), "No Rows: 400001");
        EXPECT_EQ(form.StringGrid1->model()->index(3, 1).data().toString(), "   2.00");
        EXPECT_EQ(form.StringGrid1->model()->index(3, 0).data().toString(), "1");
        EXPECT_FALSE(plat::ui::BusyGuard::busy(&form));
        EXPECT_TRUE(form.btnImport->isEnabled());
        EXPECT_FALSE(form.pbLoad->isVisible());
        EXPECT_EQ(errors(), QStringList());
    }
}

TEST_F(SheetImportFormTest, TheImportIsARunOfTheFormWithTheGridOnTheRowItReached) {
    PlainSheetForm form(*context);
    form.show();
    dialogs.queuePath(csv(50));
    form.btnSelectFile->click();
    ASSERT_EQ(form.StringGrid1->model()->rowCount(), 51);
    ASSERT_EQ(errors(), QStringList());

    // While the rows are imported the form is out of use and cannot close, the label names the
    // row reached and the grid is kept on it (at most a few moves a second, so each report below
    // waits for the next move).
    struct Seen {
        bool running = false, busy = false, importEnabled = true, closed = true, cancelShown = false;
        int bar = -1;
        int gridRow = -1;
        QString label;
    };
    std::vector<Seen> seen;
    form.importing = [&](int startRow, plat::Feedback& feedback) {
        EXPECT_EQ(startRow, 1);
        for (const int row : {12, 30, 47}) {
            QThread::msleep(60);
            feedback.setProgressText(QStringLiteral("Current Row: %1").arg(row));
            Seen now;
            now.running = form.running();
            now.busy = plat::ui::BusyGuard::busy(&form);
            now.importEnabled = form.btnImport->isEnabled();
            now.closed = form.close();
            now.gridRow = form.StringGrid1->currentIndex().row();
            now.label = form.lblCurRow->text();
            now.cancelShown = form.btnCancelLoad->isVisible() && form.btnCancelLoad->isEnabled();
            now.bar = form.pbLoad->isVisible() ? form.pbLoad->value() : -1;
            feedback.setProgress(row * 2);
            seen.push_back(now);
        }
        return QStringLiteral("Rows imported");
    };
    form.btnImport->click();
    ASSERT_EQ(seen.size(), 3u);
    int i = 0;
    for (const int row : {12, 30, 47}) {
        SCOPED_TRACE(row);
        const Seen& now = seen[std::size_t(i++)];
        EXPECT_TRUE(now.running);
        EXPECT_TRUE(now.busy);
        EXPECT_FALSE(now.importEnabled);
        EXPECT_FALSE(now.closed);
        EXPECT_EQ(now.gridRow, row);
        EXPECT_EQ(now.label, QStringLiteral("Current Row: %1").arg(row));
        EXPECT_TRUE(now.cancelShown) << "the import's Cancel shows beside its progress";
        EXPECT_GE(now.bar, 0);
    }
    EXPECT_EQ(seen[2].bar, 60) << "the bar follows the import's progress";
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Rows imported"));
    EXPECT_FALSE(form.running());
    EXPECT_TRUE(form.btnImport->isEnabled());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.pbLoad->isVisible());
    EXPECT_FALSE(form.btnCancelLoad->isVisible());
    EXPECT_EQ(errors(), QStringList());

    // Reading the grid's rows stops at a Cancel: the rows after it are not read.
    dialogs.queuePath(csv(3000));
    form.btnSelectFile->click();
    ASSERT_EQ(form.StringGrid1->model()->rowCount(), 3001);
    int read = 0;
    form.importing = [&](int startRow, plat::Feedback& feedback) {
        kelb::ForEachGridRow(form.gridRows(), startRow, &feedback, [&](const QStringList&, int row) {
            ++read;
            if (row == 20)
                form.btnCancelLoad->click();
        });
        return QStringLiteral("Rows imported");
    };
    dialogs.clearShown();
    form.btnImport->click();
    EXPECT_LT(read, 3000) << "the rows were read on after Cancel";
    EXPECT_EQ(dialogs.texts(), QStringList()) << "a cancelled import ends without a word";
    EXPECT_FALSE(form.running());
    EXPECT_TRUE(form.btnImport->isEnabled());
}

TEST_F(SheetImportFormTest, ACellLongerThanASpreadsheetKeepsIsRefusedNamingItsCell) {
    const QString path = home.filePath(QStringLiteral("long_cell.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("X,Y,Z\n1,2,3\n4,5," + QByteArray(5000000, '7') + "\n");
    }
    PlainSheetForm form(*context);
    form.show();
    dialogs.queuePath(path);
    form.btnSelectFile->click();
    EXPECT_EQ(errors(),
              QStringList{"Error: " + path +
                          " (line 3): cell C3 (row 3, column C) holds a value of 5000000 characters, more "
                          "than the 32767 characters a cell of a spreadsheet may hold"});
    EXPECT_EQ(form.StringGrid1->model()->rowCount(), 0);
    EXPECT_FALSE(form.pbLoad->isVisible());
}
