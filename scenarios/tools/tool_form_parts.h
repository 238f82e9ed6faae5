// The widgets the scenario tool forms (level, dipping grid, angle of draw) repeat: the vertex list
// of the selected parcel with its colours, and the datasets' SQL.
#pragma once

#include "app/dataset_list.h"

#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace plat::db {
class Query;
class Transaction;
} // namespace plat::db

namespace kelb::tool_forms {

/// The brush of a selected row in the tools' grids (RGB 216, 216, 191).
inline const QColor kSelectedRow{216, 216, 191};

/// A column of a tool form's list.
using kelb::listColumn;

/// The read-only vertex list ("Order", "X Coord", "Y Coord", "Z Coord", "Active") of \p QPPD,
/// whole rows selected; the column "Active" green for 1 and red otherwise, and with
/// \p paintSelection the selected row in kSelectedRow.
DataSetList* createVertexList(plat::db::Query* QPPD, const QString& viewName, QWidget* parent,
                              bool paintSelection);

/// The colour rule of a tool list: selected rows in kSelectedRow (when \p paintSelection), the
/// column of \p activeField (may be null) green for 1 (its text in the desktop's highlighted text
/// colour) and red otherwise.
CellColourDelegate::Rule listColours(DataSetList* list, bool paintSelection, const char* activeField);

/// A dataset of a tool form named \p name, reading \p sql through \p browse and owned by \p owner;
/// its errors go to \p report (the form's handler boundary), as none may leave a signal.
plat::db::Query* browseQuery(QObject* owner, plat::db::Transaction* browse, const QString& name,
                             const QString& sql, std::function<void(const QString&)> report);

/// An empty box named \p name filling \p page without margins: the host of a drawing view.
QWidget* drawingHost(QWidget* page, const QString& name);

/// The value of \p field in the current record of \p dataset, or a null QVariant when it is closed
/// or empty.
QVariant currentValue(plat::db::Query* dataset, const char* field);

} // namespace kelb::tool_forms
