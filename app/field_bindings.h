// Data-aware controls: edits, check boxes, memos, radio groups, spin boxes and lookup boxes that
// show and write the fields of a dataset's current record.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/dataset_list.h"
#include "app/db_names.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;

namespace kelb {

class BoundControl;

/// Binds controls to the fields of one dataset's current record. The controls show the record
/// whenever the dataset opens, moves, or leaves its edit state (post, cancel), and when the owner
/// calls load(); the user's change of a control first puts the dataset into edit (when the edit
/// starter agrees) and then writes the field. Number and date edits accept only numbers and
/// "yyyy-mm-dd" dates: a text that is no number (or not finite) or no such date is kept in the edit
/// and not written, and invalidText() names it, so the owner's before-post check can refuse the
/// post with a clear message. An emptied number or date edit writes NULL. Text edits are limited to
/// the column's length. Numbers and dates show as plat::format's display texts. Programmatic
/// changes (setText) do not write; writeText() does. Not owned controls; the dataset must outlive
/// the bindings.
class FieldBindings : public QObject {
public:
    FieldBindings(plat::db::Query* dataset, QObject* parent);
    ~FieldBindings() override;

    void addText(QLineEdit* edit, const QString& field);
    void addNumber(QLineEdit* edit, const QString& field, int decimals);
    void addInteger(QLineEdit* edit, const QString& field);
    /// Shows the date part ("yyyy-mm-dd"); the edit is made read-only.
    void addDate(QLineEdit* edit, const QString& field);
    /// A date the user types as "yyyy-mm-dd" (written at midnight); like a number edit, a text that
    /// is no such date stays in the edit, is not written and is named by invalidText(). An emptied
    /// edit writes NULL.
    void addDateInput(QLineEdit* edit, const QString& field);
    /// Shows a number the user never types and the record never writes back (an average or a
    /// count that the database keeps); the edit is made read-only. \p decimals < 0: as an integer.
    void addDisplay(QLineEdit* edit, const QString& field, int decimals);
    /// Ticked is 1, unticked 0 (NULL shows unticked).
    void addCheck(QCheckBox* box, const QString& field);
    void addMemo(QPlainTextEdit* memo, const QString& field);
    /// The group's button ids are the field's values; NULL or another value ticks none.
    void addChoice(QButtonGroup* group, const QString& field);
    /// An integer field in a spin box within the box's range (NULL shows the minimum).
    void addSpin(QSpinBox* box, const QString& field);
    /// An id field chosen in a combo box whose items carry the ids as their data: NULL or an id no
    /// item carries chooses none, and choosing none writes NULL. The owner fills the items.
    void addLookup(QComboBox* box, const QString& field);

    /// Limits each text edit to the length of its column among \p columns now, before any record
    /// is shown, so a text too long fails while typed rather than when posted.
    void limitTextLengths(std::span<const schema::Column> columns);

    /// Asked before a user's change puts the browsing dataset into edit; answering false drops
    /// the change (the controls show the record again). Default: the dataset is open and holds a
    /// record.
    void setEditStarter(std::function<bool()> starter) { mStarter = std::move(starter); }
    /// Runs the bindings' writes inside the owner's handler boundary.
    void setRunner(HandlerRunner runner) { mRunner = std::move(runner); }
    /// Called after a user's change was written (field name, new value) — for layout rules.
    void setChanged(std::function<void(const QString& field, const QVariant& value)> changed) {
        mChanged = std::move(changed);
    }

    /// Shows the current record in every control.
    void load();
    /// Writes \p text into the field of \p edit as if the user had typed it.
    void writeText(QLineEdit* edit, const QString& text);
    /// A number or date edit whose text the field cannot take.
    struct InvalidText {
        QWidget* control;
        QString text;
        /// The message for it ("'abc' is not a valid floating point value").
        QString message;
    };
    /// The first number or date edit whose text is not a number or date, or nothing.
    std::optional<InvalidText> invalidText() const;
    /// "'<text>' is not a valid floating point value" ("integer value" for integer edits).
    static QString invalidTextMessage(const QString& text, bool integer);
    /// The fields the user can change through these controls (dates excluded), in binding order.
    QStringList writableFields() const;
    /// The control bound to \p field, or null.
    QWidget* control(const QString& field) const;
    bool loading() const { return mLoading; }

private:
    void add(std::unique_ptr<BoundControl> bound);
    void userChanged(BoundControl& bound);
    void show(BoundControl& bound);
    bool beginEdit();
    bool editing() const;

    QPointer<plat::db::Query> mDataset;
    std::vector<std::unique_ptr<BoundControl>> mBindings;
    std::function<bool()> mStarter;
    HandlerRunner mRunner;
    std::function<void(const QString&, const QVariant&)> mChanged;
    bool mLoading = false;
    bool mWriting = false;
};

/// Puts \p record into edit state for a user's change. Answers true once it is being edited; false
/// while \p loading (the change is then the form's own) and, after calling \p refuse, when there
/// is no record to edit.
bool BeginRecordEdit(plat::db::Query& record, bool loading, const std::function<void()>& refuse);

} // namespace kelb
