// Data-aware controls: one small class per control kind, and the bindings that show a dataset's
// record in them and write the user's changes.
#include "app/field_bindings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <cmath>

#include "platform/db/query.h"
#include "platform/format/display_text.h"

namespace kelb {

/// One control bound to one field: how its kind shows the field's value, what the user's change
/// writes, and whether the text it holds is something the field can take.
class BoundControl {
public:
    BoundControl(QObject* control, QString field) : mControl(control), mField(std::move(field)) {}
    virtual ~BoundControl() = default;
    BoundControl(const BoundControl&) = delete;
    BoundControl& operator=(const BoundControl&) = delete;

    QObject* control() const { return mControl.data(); }
    const QString& field() const { return mField; }

    /// Shows \p value; a null QVariant (NULL, or no record) shows the kind's empty state.
    virtual void show(const QVariant& value) = 0;
    /// Writes the control's content into \p field; a text the field cannot take writes nothing.
    virtual void write(plat::db::Field field) const = 0;
    /// Calls \p changed on each change the user makes (kinds that only show: never).
    virtual void connectUserChange(QObject* context, std::function<void()> changed) = 0;
    /// Whether the user's changes reach the field.
    virtual bool writable() const { return true; }
    /// The text the field cannot take, with its message, or nothing.
    virtual std::optional<FieldBindings::InvalidText> invalidText() const { return std::nullopt; }
    /// Limits a text to \p length characters (kinds without free text ignore it).
    virtual void limitLength(int /*length*/) {}

protected:
    template <class Control> Control* as() const { return static_cast<Control*>(mControl.data()); }

private:
    QPointer<QObject> mControl;
    QString mField;
};

namespace {

std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> parseInteger(const QString& text) {
    bool ok = false;
    const qint64 value = QLocale::c().toLongLong(text.trimmed(), &ok);
    // Integer columns hold 32 bits: a larger number is no value they can take.
    if (!ok || value > 2147483647LL || value < -2147483648LL)
        return std::nullopt;
    return value;
}

/// The number of characters the text column \p field of \p columns holds ("VARCHAR(30)" gives
/// 30), 0 when it is no text column or not among them.
int textColumnLength(std::span<const schema::Column> columns, const QString& field) {
    for (const auto& column : columns) {
        if (QLatin1String(column.name.data(), qsizetype(column.name.size())) != field)
            continue;
        const QString type = QString::fromLatin1(column.type.data(), qsizetype(column.type.size()));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("CHAR\\((\\d+)\\)")).match(type);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    return 0;
}

/// A line edit that the user types into (\p input) or that only shows its field (read-only); what
/// the text means is the kind's.
class LineEditControl : public BoundControl {
public:
    LineEditControl(QLineEdit* edit, const QString& field, bool input)
        : BoundControl(edit, field), mInput(input) {
        if (!input)
            edit->setReadOnly(true);
    }
    void connectUserChange(QObject* context, std::function<void()> changed) override {
        if (mInput)
            QObject::connect(edit(), &QLineEdit::textEdited, context, std::move(changed));
    }
    bool writable() const override { return mInput; }

protected:
    QLineEdit* edit() const { return as<QLineEdit>(); }
    QString text() const { return edit()->text().trimmed(); }
    /// Whether the user types the field (a text written back) and it is not empty.
    bool typed() const { return mInput && !text().isEmpty(); }
    FieldBindings::InvalidText invalid(const QString& message) const { return {edit(), text(), message}; }

private:
    bool mInput;
};

class TextControl final : public LineEditControl {
public:
    TextControl(QLineEdit* edit, const QString& field) : LineEditControl(edit, field, true) {}
    void show(const QVariant& value) override {
        edit()->setText(value.isNull() ? QString() : value.toString().trimmed());
        // A text longer than the edit shows its beginning, not its end.
        edit()->setCursorPosition(0);
    }
    void write(plat::db::Field field) const override { field.setString(edit()->text()); }
    void limitLength(int length) override { edit()->setMaxLength(length); }
};

/// A number shown with \p decimals decimals (as an integer when \p decimals < 0); with \p input the
/// user types it, otherwise the edit is read-only and the field never written.
class NumberControl final : public LineEditControl {
public:
    NumberControl(QLineEdit* edit, const QString& field, int decimals, bool input)
        : LineEditControl(edit, field, input), mDecimals(decimals) {}
    void show(const QVariant& value) override {
        edit()->setText(value.isNull() ? QString()
                        : integer()    ? plat::format::displayInteger(value.toLongLong())
                                       : plat::format::displayNumber(value.toDouble(), mDecimals));
    }
    void write(plat::db::Field field) const override {
        if (!writable())
            return;
        if (text().isEmpty())
            field.setNull();
        else if (integer()) {
            if (const auto value = parseInteger(text()))
                field.setInt64(*value);
        } else if (const auto value = parseNumber(text()))
            field.setDouble(*value);
        // Anything else stays in the edit until it is a number; the post refuses it meanwhile.
    }
    std::optional<FieldBindings::InvalidText> invalidText() const override {
        if (!typed() || (integer() ? parseInteger(text()).has_value() : parseNumber(text()).has_value()))
            return std::nullopt;
        return invalid(FieldBindings::invalidTextMessage(text(), integer()));
    }

private:
    bool integer() const { return mDecimals < 0; }

    int mDecimals;
};

/// A date shown as "yyyy-mm-dd"; with \p input the user types it (written at midnight).
class DateControl final : public LineEditControl {
public:
    DateControl(QLineEdit* edit, const QString& field, bool input) : LineEditControl(edit, field, input) {
        if (input)
            edit->setPlaceholderText(QLatin1String(plat::format::kDisplayDatePicture));
    }
    void show(const QVariant& value) override {
        edit()->setText(value.isNull() ? QString() : plat::format::displayDate(value.toDateTime()));
    }
    void write(plat::db::Field field) const override {
        if (!writable())
            return;
        if (text().isEmpty())
            field.setNull();
        else if (const auto date = plat::format::readDisplayDate(text()))
            field.setDateTime(date->startOfDay());
    }
    std::optional<FieldBindings::InvalidText> invalidText() const override {
        if (!typed() || plat::format::readDisplayDate(text()))
            return std::nullopt;
        return invalid(QStringLiteral("'%1' is not a valid date (%2)")
                           .arg(text(), QLatin1String(plat::format::kDisplayDatePicture)));
    }
};

class CheckControl final : public BoundControl {
public:
    using BoundControl::BoundControl;
    void show(const QVariant& value) override {
        as<QCheckBox>()->setChecked(!value.isNull() && value.toInt() == 1);
    }
    void write(plat::db::Field field) const override {
        field.setInteger(as<QCheckBox>()->isChecked() ? 1 : 0);
    }
    void connectUserChange(QObject* context, std::function<void()> changed) override {
        QObject::connect(as<QCheckBox>(), &QCheckBox::clicked, context, std::move(changed));
    }
};

class MemoControl final : public BoundControl {
public:
    using BoundControl::BoundControl;
    void show(const QVariant& value) override {
        as<QPlainTextEdit>()->setPlainText(value.isNull() ? QString() : value.toString());
    }
    void write(plat::db::Field field) const override { field.setString(as<QPlainTextEdit>()->toPlainText()); }
    // Also fires while the record is shown; the bindings tell that apart from typing.
    void connectUserChange(QObject* context, std::function<void()> changed) override {
        QObject::connect(as<QPlainTextEdit>(), &QPlainTextEdit::textChanged, context, std::move(changed));
    }
};

class ChoiceControl final : public BoundControl {
public:
    using BoundControl::BoundControl;
    void show(const QVariant& value) override {
        auto* group = as<QButtonGroup>();
        // Exclusive groups cannot show "none": drop exclusivity while no button may be ticked.
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons())
            button->setChecked(!value.isNull() && group->id(button) == value.toInt());
        group->setExclusive(true);
    }
    void write(plat::db::Field field) const override {
        const int id = as<QButtonGroup>()->checkedId();
        if (id < 0)
            field.setNull();
        else
            field.setInteger(id);
    }
    void connectUserChange(QObject* context, std::function<void()> changed) override {
        QObject::connect(as<QButtonGroup>(), &QButtonGroup::idClicked, context, [changed] { changed(); });
    }
};

class SpinControl final : public BoundControl {
public:
    using BoundControl::BoundControl;
    void show(const QVariant& value) override {
        auto* box = as<QSpinBox>();
        box->setValue(value.isNull() ? box->minimum() : int(value.toLongLong()));
    }
    void write(plat::db::Field field) const override { field.setInteger(as<QSpinBox>()->value()); }
    // Also fires while the record is shown; the bindings tell that apart from stepping.
    void connectUserChange(QObject* context, std::function<void()> changed) override {
        QObject::connect(as<QSpinBox>(), &QSpinBox::valueChanged, context, [changed] { changed(); });
    }
};

class LookupControl final : public BoundControl {
public:
    using BoundControl::BoundControl;
    void show(const QVariant& value) override {
        auto* box = as<QComboBox>();
        box->setCurrentIndex(value.isNull() ? -1 : box->findData(value.toInt()));
    }
    void write(plat::db::Field field) const override {
        const QVariant id = as<QComboBox>()->currentData();
        if (id.isValid())
            field.setInteger(id.toInt());
        else
            field.setNull();
    }
    void connectUserChange(QObject* context, std::function<void()> changed) override {
        QObject::connect(as<QComboBox>(), qOverload<int>(&QComboBox::activated), context,
                         [changed] { changed(); });
    }
};

/// Sets a flag for the lifetime of the guard.
struct FlagGuard {
    explicit FlagGuard(bool& flag) : mFlag(flag) { mFlag = true; }
    ~FlagGuard() { mFlag = false; }
    bool& mFlag;
};

} // namespace

FieldBindings::FieldBindings(plat::db::Query* dataset, QObject* parent) : QObject(parent), mDataset(dataset) {
    const auto reload = [this] {
        if (!mWriting)
            load();
    };
    connect(dataset, &plat::db::Query::reset, this, reload);
    connect(dataset, &plat::db::Query::currentChanged, this, reload);
    connect(dataset, &plat::db::Query::rowChanged, this, [this](int row) {
        if (!mWriting && mDataset && row == mDataset->recNo() && !editing())
            load();
    });
    connect(dataset, &plat::db::Query::stateChanged, this, [this](plat::db::DataSetState state) {
        // Entering the edit state keeps what the user is typing; leaving it shows the record.
        if (!mWriting && state != plat::db::DataSetState::Edit && state != plat::db::DataSetState::Insert)
            load();
    });
}

FieldBindings::~FieldBindings() = default;

void FieldBindings::addText(QLineEdit* edit, const QString& field) {
    add(std::make_unique<TextControl>(edit, field));
}

void FieldBindings::addNumber(QLineEdit* edit, const QString& field, int decimals) {
    add(std::make_unique<NumberControl>(edit, field, decimals, true));
}

void FieldBindings::addInteger(QLineEdit* edit, const QString& field) {
    add(std::make_unique<NumberControl>(edit, field, -1, true));
}

void FieldBindings::addDate(QLineEdit* edit, const QString& field) {
    add(std::make_unique<DateControl>(edit, field, false));
}

void FieldBindings::addDateInput(QLineEdit* edit, const QString& field) {
    add(std::make_unique<DateControl>(edit, field, true));
}

void FieldBindings::addDisplay(QLineEdit* edit, const QString& field, int decimals) {
    add(std::make_unique<NumberControl>(edit, field, decimals, false));
}

void FieldBindings::addCheck(QCheckBox* box, const QString& field) {
    add(std::make_unique<CheckControl>(box, field));
}

void FieldBindings::addMemo(QPlainTextEdit* memo, const QString& field) {
    add(std::make_unique<MemoControl>(memo, field));
}

void FieldBindings::addChoice(QButtonGroup* group, const QString& field) {
    add(std::make_unique<ChoiceControl>(group, field));
}

void FieldBindings::addSpin(QSpinBox* box, const QString& field) {
    add(std::make_unique<SpinControl>(box, field));
}

void FieldBindings::addLookup(QComboBox* box, const QString& field) {
    add(std::make_unique<LookupControl>(box, field));
}

void FieldBindings::add(std::unique_ptr<BoundControl> bound) {
    BoundControl& b = *bound;
    mBindings.push_back(std::move(bound));
    b.connectUserChange(this, [this, &b] { userChanged(b); });
    show(b);
}

void FieldBindings::limitTextLengths(std::span<const schema::Column> columns) {
    for (const auto& b : mBindings)
        if (const int length = textColumnLength(columns, b->field()); length > 0 && b->control())
            b->limitLength(length);
}

bool FieldBindings::editing() const {
    return mDataset && mDataset->editing();
}

bool FieldBindings::beginEdit() {
    if (!mDataset)
        return false;
    if (editing())
        return true;
    const bool allowed = mStarter ? mStarter() : (mDataset->active() && !mDataset->isEmpty());
    if (!allowed || !mDataset->active() || mDataset->isEmpty())
        return false;
    mDataset->edit();
    return true;
}

void FieldBindings::userChanged(BoundControl& bound) {
    if (mLoading || !bound.control())
        return;
    bool started = false;
    const auto work = [&] {
        const FlagGuard writing(mWriting);
        if (!beginEdit())
            return;
        started = true;
        bound.write(mDataset->field(bound.field()));
    };
    if (mRunner)
        mRunner(work);
    else
        work();
    if (!started) {
        // The change could not be taken: show the record as it is.
        load();
        return;
    }
    if (mChanged && mDataset && mDataset->fieldIndex(bound.field()) >= 0) {
        const QString field = bound.field();
        const QVariant value = mDataset->field(field).value();
        const auto notify = [&] { mChanged(field, value); };
        mRunner ? mRunner(notify) : notify();
    }
}

void FieldBindings::writeText(QLineEdit* edit, const QString& text) {
    for (const auto& b : mBindings) {
        if (b->control() != edit)
            continue;
        edit->setText(text);
        const FlagGuard writing(mWriting);
        if (beginEdit())
            b->write(mDataset->field(b->field()));
        return;
    }
}

void FieldBindings::load() {
    mLoading = true;
    for (const auto& b : mBindings)
        show(*b);
    mLoading = false;
}

void FieldBindings::show(BoundControl& bound) {
    if (!bound.control())
        return;
    const bool loading = mLoading;
    mLoading = true;
    const bool has = mDataset && mDataset->active() && !mDataset->isEmpty() && mDataset->recNo() >= 0 &&
                     mDataset->fieldIndex(bound.field()) >= 0;
    QVariant value;
    if (has) {
        if (const int length = mDataset->fieldInfo(mDataset->fieldIndex(bound.field())).length; length > 0)
            bound.limitLength(length);
        value = mDataset->field(bound.field()).value();
    }
    bound.show(value.isValid() && !value.isNull() ? value : QVariant());
    mLoading = loading;
}

std::optional<FieldBindings::InvalidText> FieldBindings::invalidText() const {
    for (const auto& b : mBindings)
        if (b->control())
            if (auto bad = b->invalidText())
                return bad;
    return std::nullopt;
}

QString FieldBindings::invalidTextMessage(const QString& text, bool integer) {
    return QStringLiteral("'%1' is not a valid %2")
        .arg(text, integer ? QStringLiteral("integer value") : QStringLiteral("floating point value"));
}

QStringList FieldBindings::writableFields() const {
    QStringList fields;
    for (const auto& b : mBindings)
        if (b->writable() && !fields.contains(b->field(), Qt::CaseInsensitive))
            fields << b->field();
    return fields;
}

QWidget* FieldBindings::control(const QString& field) const {
    for (const auto& b : mBindings)
        if (b->field().compare(field, Qt::CaseInsensitive) == 0 && b->control())
            return qobject_cast<QWidget*>(b->control());
    return nullptr;
}

bool BeginRecordEdit(plat::db::Query& record, bool loading, const std::function<void()>& refuse) {
    if (loading)
        return false;
    if (record.editing())
        return true;
    if (!record.active() || record.isEmpty()) {
        refuse();
        return false;
    }
    record.edit();
    return true;
}

} // namespace kelb
