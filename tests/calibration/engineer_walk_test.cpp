// An engineer's calibration session through the real form: the options of a panel scenario, the
// final run and its results with their charts, a parcel scenario, and the dynamic run, with a
// picture of every page under the test output folder.
#include "calibration/calibrate.h"

#include "app/dataset_list.h"
#include "calibration/calibration_results.h"
#include "calibration/dynamic_calibration_form.h"
#include "platform/db/query.h"
#include "tests/calibration/dynamic_calibration_fixture.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Walks one calibration form through a static and then a dynamic scenario, in a single test whose
// steps build on each other: the charts need the run before them, and each run works on the
// scenario selected last. Messages gather in the fixture's dialogs until texts() takes them, so
// each check covers everything raised since the previous one. Pictures are saved along the way and
// only their saving is checked.
class CalibrationWalkTest : public kelb::test::DynamicCalibrationTest {
protected:
    struct Form {
        std::unique_ptr<TfrmCalibrate> form;
        // Not owned here: the results object is a child of the form and goes with it, so it must
        // not be used after the form is destroyed.
        kelb::CalibrationResults* results = nullptr;
    };
    // The form is constructed directly, so the result pages and the dynamic commands are attached
    // by hand before it is shown.
    Form open() {
        Form f;
        f.form = std::make_unique<TfrmCalibrate>(*context);
        f.results = new kelb::CalibrationResults(*f.form);
        new kelb::DynamicCalibrationCommands(*f.form);
        f.form->resize(1400, 900);
        f.form->show();
        QApplication::processEvents();
        return f;
    }
    // Finds the row by the trimmed text of its first column. A missing code records a failure but
    // does not stop the test, which goes on with the earlier selection.
    void select(TfrmCalibrate& form, const QString& code) {
        for (int row = 0; row < form.cxGridTV1->model()->rowCount(); ++row)
            if (form.cxGridTV1->model()->index(row, 0).data().toString().trimmed() == code) {
                form.cxGrid1->chooseRow(row);
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no scenario " << code.toStdString();
    }
    static void picture(QWidget* widget, const QString& name) {
        QApplication::processEvents();
        const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/review2");
        QDir().mkpath(folder);
        EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(name + ".png"))) << name.toStdString();
    }
    // Copies the messages before clearing them, so a second call straight after returns an empty
    // list.
    QStringList texts() {
        const QStringList out = dialogs.texts();
        dialogs.clearShown();
        return out;
    }
};

TEST_F(CalibrationWalkTest, ACalibrationSession) {
    const int syn = syntheticScenario();
    exec(QStringLiteral("update SCENARIOS set SC_UNITS = 1 where SC_ID = %1").arg(syn));
    const int dyn = dynamicScenario("DYN");
    exec(QStringLiteral("update SCENARIOS set SC_UNITS = 1 where SC_ID = %1").arg(dyn));
    // Both ends of the range are 2.0, which leaves TANB a single value to try.
    setRange(dyn, "TANB", 2.0, 2.0, 0.1);
    auto f = open();
    TfrmCalibrate& form = *f.form;
    kelb::CalibrationResults& r = *f.results;
    select(form, "SYN");
    picture(&form, "c01-options");
    // The Smax minimum is whole percent: anything else is refused and the record stays in edit.
    for (const char* text : {"52.5", "abc", "1,5"}) {
        SCOPED_TRACE(text);
        form.dbSmaxMin->setFocus();
        form.dbSmaxMin->selectAll();
        QTest::keyClicks(form.dbSmaxMin, text);
        form.DBNavigator2->button(kelb::DataSetNavigator::Post)->click();
        EXPECT_EQ(texts(), QStringList{QStringLiteral("'%1' is not a valid integer value").arg(text)});
        EXPECT_EQ(form.dbSmaxMin->text(), text);
        EXPECT_EQ(form.QSC->state(), plat::db::DataSetState::Edit);
        EXPECT_EQ(scalar(QStringLiteral("select SC_SB_SMAX_MIN from SCENARIOS where SC_ID = %1").arg(syn)),
                  50);
        // Cancelling drops the refused text and leaves edit, so the next text starts from the
        // stored 50 again.
        form.DBNavigator2->button(kelb::DataSetNavigator::Cancel)->click();
    }
    form.dbSmaxMin->setFocus();
    form.dbSmaxMin->selectAll();
    QTest::keyClicks(form.dbSmaxMin, "50");
    form.DBNavigator2->button(kelb::DataSetNavigator::Post)->click();
    form.btnCalibrateFinal->click();
    // The exact list also shows that the cancels and the post of the valid 50 raised no message.
    EXPECT_EQ(texts(), QStringList{"605 Calibration runs completed"});
    picture(&form, "c02-after-run");
    form.PageControl1->setCurrentWidget(form.tabFinal);
    picture(&form, "c03-final-results");
    r.btnChartStaticSU->click();
    EXPECT_TRUE(texts().isEmpty());
    picture(&form, "c04-final-su");
    r.btnChartStaticVX->click();
    picture(&form, "c05-final-vx");
    r.btnChartStaticVY->click();
    picture(&form, "c05b-final-vy");

    form.PageControl1->setCurrentWidget(form.TabSheet1);
    select(form, "DYN");
    picture(&form, "c06-dyn-options");
    form.btnCalibrateDynamic->click();
    // A message from the VX or VY chart, neither checked on its own, would also turn up here.
    EXPECT_EQ(texts(), QStringList{"75 Calibration runs completed"});
    form.PageControl1->setCurrentWidget(form.tabDynamic);
    r.btnChartDynamicSU->click();
    EXPECT_TRUE(texts().isEmpty());
    picture(&form, "c07-dyn-su");
}

} // namespace
