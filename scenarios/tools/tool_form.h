// The dialog the scenario tool forms (level, dipping grid, angle of draw) derive from: the frame,
// pages and rows they share.
#pragma once

#include "app/dataset_list.h"
#include "app/form_dialog.h"
#include "scenarios/cad/scenario_plot_core.h"
#include "scenarios/scenarios_core.h"

#include <QString>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QVBoxLayout;

namespace plat::db {
class Query;
}

namespace plat::ui {
class CadView;
}

namespace kelb {

struct AppContext;
class ToolDrawingView;

/// A tool form opened modally by the scenario editor for CurrentScenarioID: FormShow() reads the
/// form's datasets for it and resets the controls on every showing (see FormDialog). GUI thread
/// only.
class ToolForm : public FormDialog {
public:
    ~ToolForm() override;

protected:
    /// \p caption is the form's caption before "-Scenario: " and the scenario's code.
    ToolForm(AppContext& context, const char* objectName, const char* caption, QWidget* parent);

    /// A browsing dataset named \p name reading \p sql in the data module's browse transaction,
    /// owned by the form; its errors reach the handler boundary.
    plat::db::Query* browseQuery(const char* name, const QString& sql);
    /// Closes \p detail, \p list and \p scenario and opens them again for CurrentScenarioID: the
    /// scenario, its list (:SC_ID) standing on the record whose \p key is \p id when that is listed
    /// (else on the first) and the list's detail; the scenario becomes mScenario.
    void reopenScenarioLists(plat::db::Query* scenario, plat::db::Query* list, const char* key, int id,
                             plat::db::Query* detail);
    /// False, after standard message 4 for \p subject, when \p dataset is closed or empty.
    bool listed(plat::db::Query* dataset, const char* subject);

    /// The caption with "-Scenario: " and mScenario's code.
    void showScenarioCaption();
    /// The first page of \p pages in front; \p progressPage shown only with the debug setting.
    void showFirstPage(QTabWidget* pages, QWidget* progressPage);

    /// The form's two sides: the controls on the left, what a form adds to the splitter right.
    struct Frame {
        QSplitter* splitter = nullptr;
        QWidget* left = nullptr;
        QVBoxLayout* leftLayout = nullptr;
    };
    /// Sizes the form to \p width by \p height and splits it.
    Frame createFrame(int width, int height);
    /// The row "Panel": \p DBEdit9 showing PP_CODE of \p QPP's current parcel and \p DBNavigator1
    /// moving over the parcels.
    void addParcelRow(const Frame& frame, plat::db::Query* QPP, QLineEdit*& DBEdit9, QWidget*& DBNavigator1);
    /// The vertex list cxGrid7 of \p QPPD (see tool_forms::createVertexList), stretched.
    DataSetList* addVertexList(const Frame& frame, plat::db::Query* QPPD, bool paintSelection);
    /// The spin box cxSpinEdit1 of the point size drawn (1 to 100000, 10 at first).
    static QSpinBox* createPointSize(QWidget* parent);
    /// The radio group RGPlotOptions ("Mine Plan", "Prediction Points", "Both"; "Both" at first).
    static QGroupBox* createPlotOptions(QWidget* parent);
    /// What \p RGPlotOptions (made by createPlotOptions) asks to plot.
    static scenario_plot::PlotWhat plotWhat(const QGroupBox* RGPlotOptions);
    /// The pages PageControl1.
    static QTabWidget* createPages(QWidget* parent);

    /// The object names of a drawing page's widgets.
    struct DrawingPageNames {
        const char* page;
        const char* host;
        const char* view;
        const char* statusBar;
    };
    /// A page \p caption of \p pages holding a drawing view; answers the view, owned by the form.
    ToolDrawingView* addDrawingPage(QTabWidget* pages, const char* caption, const DrawingPageNames& names,
                                    QWidget*& page, QWidget*& host, plat::ui::CadView*& view,
                                    QStatusBar*& statusBar);
    /// A page of \p pages holding the read-only memo \p memo.
    static void addMemoPage(QTabWidget* pages, const char* pageName, const char* caption, QWidget*& page,
                            const char* memoName, QPlainTextEdit*& memo);

    /// The scenario the form works on, once shown.
    scenario_editor::RecordRef mScenario;

private:
    QString mCaption;
};

} // namespace kelb
