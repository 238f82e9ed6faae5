// Fixture of the import tests: the scenario editor on a temporary project database, the workbooks
// of make_import_workbooks.py made once per test program, and a way to drive an import form the
// editor opens.
#pragma once

#include "tests/scenarios/scenario_editor_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace kelb::test {

class ImportTest : public ScenarioEditorTest {
protected:
    static void SetUpTestSuite() {
        sFolder = std::make_unique<QTemporaryDir>();
        const QString python = QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
        QProcess p;
        p.start(python, {QStringLiteral(KELB_SOURCE_DIR "/tests/scenarios/make_import_workbooks.py"),
                         sFolder->path()});
        p.waitForFinished(120000);
        sMade = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!sMade)
            sWhy = QString::fromUtf8(p.readAllStandardError());
    }
    static void TearDownTestSuite() { sFolder.reset(); }

    /// A workbook made in the set-up, or a file of the test data ("data:points.xls").
    static QString workbook(const QString& name) {
        if (name.startsWith(QStringLiteral("data:")))
            return QStringLiteral(KELB_TEST_DATA_DIR "/xlsx/") + name.mid(5);
        return sFolder->filePath(name);
    }
    /// Skips the test when the workbooks could not be made.
    bool workbooksMade() {
        if (!sMade)
            ADD_FAILURE() << "the test workbooks could not be made (python3-openpyxl): "
                          << sWhy.toStdString();
        return sMade;
    }

    /// Clicks \p launcher of \p editor; when it opens a form of class Form, shows it, runs \p script
    /// on it and closes it. Answers whether a form was opened.
    template <class Form>
    bool drive(TfrmScenarios& editor, QAbstractButton* launcher, const std::function<void(Form&)>& script) {
        bool opened = false;
        editor.execModal = [&](QDialog& dialog) {
            opened = true;
            auto* form = dynamic_cast<Form*>(&dialog);
            EXPECT_NE(form, nullptr) << "another form was opened";
            dialog.show();
            QApplication::processEvents();
            if (form)
                script(*form);
            dialog.close();
            return 0;
        };
        launcher->click();
        QApplication::processEvents();
        editor.execModal = {};
        return opened;
    }

    static inline std::unique_ptr<QTemporaryDir> sFolder;
    static inline bool sMade = false;
    static inline QString sWhy;
};

} // namespace kelb::test
