// Data-aware controls: edits, check boxes, memos and radio groups that show and write the fields
// of a dataset's current record.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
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

/// Binds controls to the fields of one dataset's current record. The controls show the record
/// whenever the dataset opens, moves, or leaves its edit state (post, cancel); the user's change
/// of a control first puts the dataset into edit (when the edit starter agrees) and then writes
/// the field. Number edits show their decimals and accept only numbers: a text that is no number
/// (or not finite) is kept in the edit and not written, and invalidText() names it, so the
/// owner's before-post check can refuse the post with a clear message. An emptied number edit
/// writes NULL. Text edits are limited to the column's length. Programmatic changes (setText) do
/// not write; writeText() does. Not owned controls; the dataset must outlive the bindings.
class FieldBindings : public QObject {
public:
    FieldBindings(plat::db::Query* dataset, QObject* parent);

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
    /// A number edit whose text is not a number.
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
    enum class Kind { Text, Number, Integer, Date, DateInput, Display, Check, Memo, Choice, Spin };
    struct Binding {
        QPointer<QObject> control;
        QString field;
        Kind kind;
        int decimals = 0;
    };

    void add(QObject* control, const QString& field, Kind kind, int decimals = 0);
    void userChanged(const Binding& binding);
    void write(const Binding& binding);
    void show(const Binding& binding);
    bool beginEdit();
    bool editing() const;

    QPointer<plat::db::Query> mDataset;
    std::vector<Binding> mBindings;
    std::function<bool()> mStarter;
    HandlerRunner mRunner;
    std::function<void(const QString&, const QVariant&)> mChanged;
    bool mLoading = false;
    bool mWriting = false;
};

/// What a form that binds controls of its own is asked when the user changes one.
struct UserChangeHooks {
    /// True while the form fills the controls itself: a change is then not the user's.
    std::function<bool()> loading;
    /// The form's handler boundary.
    HandlerRunner runner;
    /// Puts the record into edit state; false drops the change.
    std::function<bool()> beginEdit;
};

/// Puts \p record into edit state for a user's change. Answers true once it is being edited; false
/// while \p loading (the change is then the form's own) and, after calling \p refuse, when there
/// is no record to edit.
bool BeginRecordEdit(plat::db::Query& record, bool loading, const std::function<void()>& refuse);

/// Writes the user's changes of \p control (a line edit's typing, a check box's click, a memo's
/// text, a combo box's choice) through \p write, inside the form's boundary and once the record is
/// being edited. Other controls are left unconnected.
void ConnectUserChange(QWidget* control, QObject* context, const UserChangeHooks& hooks,
                       std::function<void()> write);

/// The number of characters the text column \p field of \p columns holds ("VARCHAR(30)" gives
/// 30), 0 when it is no text column or not among them.
int TextColumnLength(std::span<const schema::Column> columns, const QString& field);

/// One control of a form that shows its record and writes the user's changes itself (through
/// ConnectUserChange), bound to a column of the form's record dataset.
struct RecordBinding {
    enum class Kind { Text, Number, Date, Check, Memo, Lookup };
    /// A QLineEdit (Text, Number, Date), QCheckBox (Check), QPlainTextEdit (Memo) or QComboBox
    /// whose items carry the ids of the column (Lookup).
    QWidget* widget;
    QString field;
    Kind kind;
    /// The decimals a Number edit shows.
    int decimals = 0;
};

/// Shows \p value of the binding's column in its control: NULL shows an empty edit, an unticked
/// box, no item chosen. Texts are shown trimmed from their beginning; dates as "yyyy-MM-dd".
void ShowRecordBinding(const RecordBinding& binding, const QVariant& value);
/// Writes the control's content into \p field. An emptied number or date edit and a lookup with
/// no item chosen write NULL; a text that is no number or date (yet) writes nothing, so the form's
/// before-post check can name it.
void WriteRecordBinding(const RecordBinding& binding, plat::db::Field field);
/// Limits each Text edit of \p bindings to the length of its column among \p columns, so a text
/// too long fails while typed rather than when posted.
void LimitRecordTextLengths(std::span<const RecordBinding> bindings, std::span<const schema::Column> columns);

} // namespace kelb
