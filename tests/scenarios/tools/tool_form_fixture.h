// Fixture of the level, dipping-grid and angle-of-draw form tests: the editor's fixture with the
// tool's pictures saved for a reviewer and the entities of a drawing layer counted.
#pragma once

#include "app/dataset_list.h"
#include "platform/cad/drawing.h"
#include "platform/ui/cad_view.h"
#include "tests/scenarios/import_fixture.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QTableView>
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
    /// The first row's cell of \p field in \p list reads "1" on dark green in the desktop's
    /// highlighted text colour, selected or not.
    static void expectReadableActiveCell(DataSetList* list, const char* field) {
        const QModelIndex active =
            list->view()->model()->index(0, list->columnOf(QString::fromLatin1(field)));
        ASSERT_EQ(active.data().toString().trimmed(), "1");
        for (const bool selected : {false, true}) {
            const CellColours c = list->delegate()->colours(active, selected);
            EXPECT_EQ(c.background.value_or(Qt::transparent), QColor(0, 128, 0)) << selected;
            // The text the desktop shows on its own dark highlight, not black on dark green.
            EXPECT_EQ(c.text.value_or(Qt::black), QGuiApplication::palette().color(QPalette::HighlightedText))
                << selected;
        }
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
