// Fixture of the single-panel tool tests: a project database copied from the built master with a
// metric project "P1" as the current project, helpers that add cases, open a tool form offscreen,
// type into its fields and read stored values back, and the folder the pictures go to.
#pragma once

#include "tests/calc/final_run_fixture.h"

#include "app/field_bindings.h"
#include "calibration/case_list_form.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>
#include <memory>

namespace kelb::test {

class CaseToolsTest : public FinalRunTest {
protected:
    /// Opens a tool form as the main menu would (shown, its FormShow run).
    template <class Form> std::unique_ptr<Form> openForm() {
        auto form = std::make_unique<Form>(*context);
        form->resize(1300, 820);
        form->show();
        QApplication::processEvents();
        return form;
    }

    /// A case of \p def's table in project \p project (the current one by default) with the
    /// given columns besides its code; answers its key.
    int addCase(const CaseListDefinition& def, const QString& code, QVariantMap columns = {},
                int project = -1) {
        columns[def.column("CODE")] = code;
        columns[def.column("PR_ID")] = project < 0 ? projectId : project;
        if (!columns.contains(def.column("UNITS")))
            columns[def.column("UNITS")] = 1;
        return insert(def.table, def.key(), columns);
    }

    /// The first column of the first row of \p sql as a double (NaN when there is no row or it is
    /// null).
    double number(const QString& sql) {
        plat::db::Transaction t(&db(), {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(&t, sql);
        q.open();
        const double v = q.eof() || q.isNull(0) ? std::nan("") : q.asDouble(0);
        q.close();
        t.commit();
        return v;
    }

    /// Moves the form's list to the case \p code as a click on its row does.
    static void choose(CaseListForm& form, const QString& code) {
        const int column = form.QDD_Grid->fieldIndex(form.definition().column("CODE"));
        for (int row = 0; row < form.QDD_Grid->recordCount(); ++row)
            if (form.QDD_Grid->valueAt(row, column).toString().trimmed() == code) {
                form.cxGrid1->chooseRow(row);
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no case " << code.toStdString();
    }

    /// The codes the list shows, in order.
    static QStringList listedCodes(CaseListForm& form) {
        QStringList codes;
        QAbstractItemModel* model = form.cxGridTV1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            codes << model->index(row, 0).data().toString().trimmed();
        return codes;
    }

    /// Types \p text into a bound edit as the user would (the case goes into edit).
    static void type(CaseListForm& form, QLineEdit* edit, const QString& text) {
        form.bindings()->writeText(edit, text);
    }

    /// The texts of the message boxes and questions shown, in order (file pickers left out).
    QStringList messages() const {
        QStringList out;
        for (const ScriptedDialogs::Shown& s : dialogs.shown())
            if (s.kind == ScriptedDialogs::Shown::Kind::Message ||
                s.kind == ScriptedDialogs::Shown::Kind::Error ||
                s.kind == ScriptedDialogs::Shown::Kind::Dialog)
                out << s.text;
        return out;
    }

    /// The folder the pictures of the tools go to, for a person to look at.
    static QString pictureFolder() {
        const QString folder = QStringLiteral(KELB_BIN_DIR "/../test-output/calibration");
        QDir().mkpath(folder);
        return folder;
    }
    static void savePicture(QWidget* widget, const QString& name) {
        // Replaced chart items go by deferred deletion, which only an event loop would run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(widget->grab().save(pictureFolder() + "/" + name + ".png")) << name.toStdString();
    }
};

} // namespace kelb::test
