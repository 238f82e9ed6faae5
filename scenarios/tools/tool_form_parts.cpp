// The widgets the scenario tool forms repeat.
#include "scenarios/tools/tool_form_parts.h"

#include "platform/db/query.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QPalette>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace kelb::tool_forms {

namespace {

// Supplies the datasets, vertex list, cell colours and drawing host that the tool forms assemble.
// createVertexList installs the rule made by listColours, which reads the list's dataset each time
// a cell is coloured, so colours follow the data. currentValue is the guarded way to read a field
// when a dataset may be closed or empty.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

} // namespace

plat::db::Query* browseQuery(QObject* owner, plat::db::Transaction* browse, const QString& name,
                             const QString& sql, std::function<void(const QString&)> report) {
    auto* q = new plat::db::Query(browse, owner);
    q->setObjectName(name);
    q->setSql(sql);
    // The owner is also the connection's context object, so the report function is no longer
    // called once the owner is destroyed.
    QObject::connect(q, &plat::db::Query::error, owner, std::move(report));
    return q;
}

QWidget* drawingHost(QWidget* page, const QString& name) {
    auto* layout = new QVBoxLayout(page);
    // Page and box each have a layout with its own default margins; both must be set to zero for
    // the drawing to reach the page's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(page);
    box->setObjectName(name);
    (new QVBoxLayout(box))->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    return box;
}

// The rule keeps the list and activeField as plain pointers. Both must outlive it, so pass a
// string literal or other lasting text as the field name.
CellColourDelegate::Rule listColours(DataSetList* list, bool paintSelection, const char* activeField) {
    return [list, paintSelection, activeField](const QModelIndex& index, bool selected) {
        CellColours c;
        plat::db::Query* q = list->dataset();
        if (!q)
            return c;
        if (selected && paintSelection)
            c.background = kSelectedRow;
        if (activeField && index.column() == list->columnOf(s(activeField))) {
            const int i = q->fieldIndex(s(activeField));
            const QVariant v = i < 0 ? QVariant() : q->valueAt(index.row(), i);
            // A value of 1 gives green. 0, NULL and a field missing from the dataset all give red.
            const bool on = !v.isNull() && v.toInt() == 1;
            // Replaces the selection colour set above, so the active state stays visible in a
            // selected row.
            c.background = on ? kGreen : kRed;
            // The desktop's text on its own dark highlight reads on the dark green; the lists'
            // own highlighted text is black (applySelectedRowColour).
            if (on)
                c.text = QGuiApplication::palette().color(QPalette::HighlightedText);
        }
        return c;
    };
}

DataSetList* createVertexList(plat::db::Query* QPPD, const QString& viewName, QWidget* parent,
                              bool paintSelection) {
    auto* list = new DataSetList(QPPD, viewName, parent);
    using K = ListColumn::Kind;
    list->setColumns({listColumn("PPP_ORDER", "Order", K::Text), listColumn("PPP_X", "X Coord"),
                      listColumn("PPP_Y", "Y Coord"), listColumn("PPP_Z", "Z Coord"),
                      listColumn("PPP_ACTIVE_OPT", "Active", K::Text)});
    list->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    list->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Narrow enough that the five columns fit beside the buttons.
    list->view()->horizontalHeader()->setDefaultSectionSize(76);
    list->setGridMode(false);
    // The rule finds its column by field name, so PPP_ACTIVE_OPT must remain among the columns set
    // above or nothing turns green or red.
    list->setColourRule(listColours(list, paintSelection, "PPP_ACTIVE_OPT"));
    return list;
}

QVariant currentValue(plat::db::Query* dataset, const char* field) {
    // A closed or empty dataset has no current record, so this test must precede the field access.
    // Callers cannot tell that case from a stored NULL.
    if (!dataset || !dataset->active() || dataset->isEmpty())
        return {};
    const plat::db::Field f = dataset->field(s(field));
    return f.isNull() ? QVariant() : f.value();
}

} // namespace kelb::tool_forms
