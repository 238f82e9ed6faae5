// Fixture of the scenario editor's tests: the editor opened headless on a temporary project database,
// with helpers that type into its edits, pick list rows and read what its grids show.
#pragma once

#include "app/dataset_list.h"
#include "platform/db/query.h"
#include "scenarios/scenarios.h"
#include "tests/calc/final_run_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <memory>

namespace kelb::test {

class ScenarioEditorTest : public FinalRunTest {
protected:
    std::unique_ptr<TfrmScenarios> openEditor() {
        auto form = std::make_unique<TfrmScenarios>(*context);
        form->resize(1400, 900);
        form->show();
        QApplication::processEvents();
        return form;
    }

    /// Replaces the text of \p edit as a user's typing does (every keystroke written to the record).
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    /// The texts of column \p column of a grid, row by row (the rows fetched so far).
    static QStringList column(QTableView* view, int column = 0) {
        QStringList out;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            out << view->model()->index(row, column).data().toString().trimmed();
        return out;
    }

    /// Chooses the row of \p list whose first column shows \p text, as a click does.
    static void choose(DataSetList* list, const QString& text) {
        const int row = int(column(list->view()).indexOf(text));
        ASSERT_GE(row, 0) << text.toStdString();
        list->chooseRow(row);
        QApplication::processEvents();
    }

    static QString field(plat::db::Query* q, const char* name) {
        if (!q->active() || q->isEmpty())
            return QString();
        return q->field(QString::fromLatin1(name)).asString().trimmed();
    }

    static bool editing(plat::db::Query* q) {
        return q->state() == plat::db::DataSetState::Edit || q->state() == plat::db::DataSetState::Insert;
    }

    /// The texts shown since the last clear, and forgets them.
    QStringList takeShown() {
        const QStringList out = dialogs.texts();
        dialogs.clearShown();
        return out;
    }
};

} // namespace kelb::test
