// Fixture of the tests of the scenario editor's launcher buttons: the import fixture with a click
// that tells whether the button opened a form, and the standard texts the launchers show.
#pragma once

#include "app/kelb_utils.h"
#include "tests/scenarios/import_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

namespace kelb::test {

class LauncherTest : public ImportTest {
protected:
    /// The standard message \p code about \p subject, as a launcher shows it.
    static QString msg(int code, const QString& subject = {}) {
        return kelb::StandardMessageText(code, subject).value();
    }

    /// Clicks \p button and answers whether a form opened (closing it at once).
    static bool opens(TfrmScenarios& form, QPushButton* button) {
        bool opened = false;
        form.execModal = [&](QDialog&) {
            opened = true;
            return 0;
        };
        button->click();
        QApplication::processEvents();
        form.execModal = {};
        return opened;
    }
};

} // namespace kelb::test
