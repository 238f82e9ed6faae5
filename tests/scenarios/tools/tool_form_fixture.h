// Fixture of the level, dipping-grid and angle-of-draw form tests: the editor's fixture with the
// tool's pictures saved for a reviewer and the entities of a drawing layer counted.
#pragma once

#include "platform/cad/drawing.h"
#include "platform/ui/cad_view.h"
#include "tests/scenarios/import_fixture.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace kelb::test {

class ToolFormTest : public ImportTest {
protected:
    /// Saves \p widget as the user sees it to "<name>.png" in the test output folder.
    static void savePicture(QWidget& widget, const QString& name) {
        const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/scenarios");
        QDir().mkpath(folder);
        QApplication::processEvents();
        EXPECT_TRUE(widget.grab().save(folder + "/" + name + ".png"));
    }
    /// Entities on \p layer of the drawing \p view shows (0 without a drawing or such a layer).
    static int onLayer(plat::ui::CadView* view, const char* layer) {
        if (!view->drawing())
            return 0;
        const int l = view->drawing()->findLayer(layer);
        return l < 0 ? 0 : int(view->drawing()->entitiesOnLayer(l).size());
    }
};

} // namespace kelb::test
