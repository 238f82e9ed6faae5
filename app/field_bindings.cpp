// Data-aware controls: edits, check boxes, memos and radio groups bound to a dataset's record.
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

namespace kelb {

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

std::optional<QDate> parseDate(const QString& text) {
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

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

void FieldBindings::addText(QLineEdit* edit, const QString& field) {
    add(edit, field, Kind::Text);
}

void FieldBindings::addNumber(QLineEdit* edit, const QString& field, int decimals) {
    add(edit, field, Kind::Number, decimals);
}

void FieldBindings::addInteger(QLineEdit* edit, const QString& field) {
    add(edit, field, Kind::Integer);
}

void FieldBindings::addDate(QLineEdit* edit, const QString& field) {
    edit->setReadOnly(true);
    add(edit, field, Kind::Date);
}

void FieldBindings::addDateInput(QLineEdit* edit, const QString& field) {
    edit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    add(edit, field, Kind::DateInput);
}

void FieldBindings::addDisplay(QLineEdit* edit, const QString& field, int decimals) {
    edit->setReadOnly(true);
    add(edit, field, Kind::Display, decimals);
}

void FieldBindings::addCheck(QCheckBox* box, const QString& field) {
    add(box, field, Kind::Check);
}

void FieldBindings::addMemo(QPlainTextEdit* memo, const QString& field) {
    add(memo, field, Kind::Memo);
}

void FieldBindings::addChoice(QButtonGroup* group, const QString& field) {
    add(group, field, Kind::Choice);
}

void FieldBindings::addSpin(QSpinBox* box, const QString& field) {
    add(box, field, Kind::Spin);
}

void FieldBindings::add(QObject* control, const QString& field, Kind kind, int decimals) {
    mBindings.push_back({control, field, kind, decimals});
    const Binding binding = mBindings.back();
    switch (kind) {
    case Kind::Text:
    case Kind::Number:
    case Kind::Integer:
    case Kind::DateInput:
        connect(static_cast<QLineEdit*>(control), &QLineEdit::textEdited, this,
                [this, binding] { userChanged(binding); });
        break;
    case Kind::Check:
        connect(static_cast<QCheckBox*>(control), &QCheckBox::clicked, this,
                [this, binding] { userChanged(binding); });
        break;
    case Kind::Memo:
        connect(static_cast<QPlainTextEdit*>(control), &QPlainTextEdit::textChanged, this, [this, binding] {
            if (!mLoading)
                userChanged(binding);
        });
        break;
    case Kind::Choice:
        connect(static_cast<QButtonGroup*>(control), &QButtonGroup::idClicked, this,
                [this, binding] { userChanged(binding); });
        break;
    case Kind::Spin:
        connect(static_cast<QSpinBox*>(control), &QSpinBox::valueChanged, this, [this, binding] {
            if (!mLoading)
                userChanged(binding);
        });
        break;
    case Kind::Date:
    case Kind::Display:
        break;
    }
    show(binding);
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

void FieldBindings::userChanged(const Binding& binding) {
    if (mLoading || !binding.control)
        return;
    bool started = false;
    const auto work = [&] {
        mWriting = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{mWriting};
        if (!beginEdit())
            return;
        started = true;
        write(binding);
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
    if (mChanged && mDataset && mDataset->fieldIndex(binding.field) >= 0) {
        const QVariant value = mDataset->field(binding.field).value();
        const auto notify = [&] { mChanged(binding.field, value); };
        mRunner ? mRunner(notify) : notify();
    }
}

void FieldBindings::write(const Binding& b) {
    plat::db::Field field = mDataset->field(b.field);
    switch (b.kind) {
    case Kind::Text:
        field.setString(static_cast<QLineEdit*>(b.control.data())->text());
        break;
    case Kind::Number: {
        const QString text = static_cast<QLineEdit*>(b.control.data())->text().trimmed();
        if (text.isEmpty())
            field.setNull();
        else if (const auto value = parseNumber(text))
            field.setDouble(*value);
        // Anything else stays in the edit until it is a number; the post refuses it meanwhile.
        break;
    }
    case Kind::Integer: {
        const QString text = static_cast<QLineEdit*>(b.control.data())->text().trimmed();
        if (text.isEmpty())
            field.setNull();
        else if (const auto value = parseInteger(text))
            field.setInt64(*value);
        break;
    }
    case Kind::DateInput: {
        const QString text = static_cast<QLineEdit*>(b.control.data())->text().trimmed();
        if (text.isEmpty())
            field.setNull();
        else if (const auto date = parseDate(text))
            field.setDateTime(date->startOfDay());
        break;
    }
    case Kind::Check:
        field.setInteger(static_cast<QCheckBox*>(b.control.data())->isChecked() ? 1 : 0);
        break;
    case Kind::Spin:
        field.setInteger(static_cast<QSpinBox*>(b.control.data())->value());
        break;
    case Kind::Memo:
        field.setString(static_cast<QPlainTextEdit*>(b.control.data())->toPlainText());
        break;
    case Kind::Choice: {
        const int id = static_cast<QButtonGroup*>(b.control.data())->checkedId();
        if (id < 0)
            field.setNull();
        else
            field.setInteger(id);
        break;
    }
    case Kind::Date:
    case Kind::Display:
        break;
    }
}

void FieldBindings::writeText(QLineEdit* edit, const QString& text) {
    for (const Binding& b : mBindings) {
        if (b.control != edit)
            continue;
        edit->setText(text);
        mWriting = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{mWriting};
        if (beginEdit())
            write(b);
        return;
    }
}

void FieldBindings::load() {
    mLoading = true;
    for (const Binding& b : mBindings)
        show(b);
    mLoading = false;
}

void FieldBindings::show(const Binding& b) {
    if (!b.control)
        return;
    const bool loading = mLoading;
    mLoading = true;
    const bool has = mDataset && mDataset->active() && !mDataset->isEmpty() && mDataset->recNo() >= 0 &&
                     mDataset->fieldIndex(b.field) >= 0;
    const QVariant value = has ? mDataset->field(b.field).value() : QVariant();
    const bool isNull = value.isNull() || !value.isValid();
    switch (b.kind) {
    case Kind::Text: {
        auto* edit = static_cast<QLineEdit*>(b.control.data());
        if (has) {
            const int length = mDataset->fieldInfo(mDataset->fieldIndex(b.field)).length;
            if (length > 0)
                edit->setMaxLength(length);
        }
        edit->setText(isNull ? QString() : value.toString().trimmed());
        edit->setCursorPosition(0);
        break;
    }
    case Kind::Number:
        static_cast<QLineEdit*>(b.control.data())
            ->setText(isNull ? QString() : QLocale::c().toString(value.toDouble(), 'f', b.decimals));
        break;
    case Kind::Integer:
        static_cast<QLineEdit*>(b.control.data())
            ->setText(isNull ? QString() : QString::number(value.toLongLong()));
        break;
    case Kind::Date:
    case Kind::DateInput:
        static_cast<QLineEdit*>(b.control.data())
            ->setText(isNull ? QString() : value.toDateTime().toString(QStringLiteral("yyyy-MM-dd")));
        break;
    case Kind::Display:
        static_cast<QLineEdit*>(b.control.data())
            ->setText(isNull           ? QString()
                      : b.decimals < 0 ? QString::number(value.toLongLong())
                                       : QLocale::c().toString(value.toDouble(), 'f', b.decimals));
        break;
    case Kind::Check:
        static_cast<QCheckBox*>(b.control.data())->setChecked(!isNull && value.toInt() == 1);
        break;
    case Kind::Memo:
        static_cast<QPlainTextEdit*>(b.control.data())->setPlainText(isNull ? QString() : value.toString());
        break;
    case Kind::Spin: {
        auto* box = static_cast<QSpinBox*>(b.control.data());
        box->setValue(isNull ? box->minimum() : int(value.toLongLong()));
        break;
    }
    case Kind::Choice: {
        auto* group = static_cast<QButtonGroup*>(b.control.data());
        // Exclusive groups cannot show "none": drop exclusivity while no button may be ticked.
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons())
            button->setChecked(!isNull && group->id(button) == value.toInt());
        group->setExclusive(true);
        break;
    }
    }
    mLoading = loading;
}

std::optional<FieldBindings::InvalidText> FieldBindings::invalidText() const {
    for (const Binding& b : mBindings) {
        if ((b.kind != Kind::Number && b.kind != Kind::Integer && b.kind != Kind::DateInput) || !b.control)
            continue;
        auto* edit = static_cast<QLineEdit*>(b.control.data());
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            continue;
        if (b.kind == Kind::DateInput) {
            if (!parseDate(text))
                return InvalidText{edit, text,
                                   QStringLiteral("'%1' is not a valid date (yyyy-mm-dd)").arg(text)};
            continue;
        }
        const bool ok =
            b.kind == Kind::Number ? parseNumber(text).has_value() : parseInteger(text).has_value();
        if (!ok)
            return InvalidText{edit, text, invalidTextMessage(text, b.kind == Kind::Integer)};
    }
    return std::nullopt;
}

QString FieldBindings::invalidTextMessage(const QString& text, bool integer) {
    return QStringLiteral("'%1' is not a valid %2")
        .arg(text, integer ? QStringLiteral("integer value") : QStringLiteral("floating point value"));
}

QStringList FieldBindings::writableFields() const {
    QStringList fields;
    for (const Binding& b : mBindings)
        if (b.kind != Kind::Date && b.kind != Kind::Display && !fields.contains(b.field, Qt::CaseInsensitive))
            fields << b.field;
    return fields;
}

QWidget* FieldBindings::control(const QString& field) const {
    for (const Binding& b : mBindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0 && b.control)
            return qobject_cast<QWidget*>(b.control.data());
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

void ConnectUserChange(QWidget* control, QObject* context, const UserChangeHooks& hooks,
                       std::function<void()> write) {
    const auto changed = [hooks, write = std::move(write)] {
        if (hooks.loading())
            return;
        hooks.runner([&] {
            if (hooks.beginEdit())
                write();
        });
    };
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        QObject::connect(edit, &QLineEdit::textEdited, context, changed);
    else if (auto* box = qobject_cast<QCheckBox*>(control))
        QObject::connect(box, &QCheckBox::clicked, context, changed);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        QObject::connect(memo, &QPlainTextEdit::textChanged, context, changed);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), context, changed);
}

int TextColumnLength(std::span<const schema::Column> columns, const QString& field) {
    for (const auto& column : columns) {
        if (QLatin1String(column.name.data(), qsizetype(column.name.size())) != field)
            continue;
        const QString type = QString::fromLatin1(column.type.data(), qsizetype(column.type.size()));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("CHAR\\((\\d+)\\)")).match(type);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    return 0;
}

void ShowRecordBinding(const RecordBinding& b, const QVariant& value) {
    switch (b.kind) {
    case RecordBinding::Kind::Text: {
        auto* edit = static_cast<QLineEdit*>(b.widget);
        edit->setText(value.isNull() ? QString() : value.toString().trimmed());
        // A text longer than the edit shows its beginning, not its end.
        edit->setCursorPosition(0);
        break;
    }
    case RecordBinding::Kind::Number:
        static_cast<QLineEdit*>(b.widget)->setText(
            value.isNull() ? QString() : QString::number(value.toDouble(), 'f', b.decimals));
        break;
    case RecordBinding::Kind::Date:
        static_cast<QLineEdit*>(b.widget)->setText(
            value.isNull() ? QString() : value.toDateTime().toString(QStringLiteral("yyyy-MM-dd")));
        break;
    case RecordBinding::Kind::Check:
        static_cast<QCheckBox*>(b.widget)->setChecked(!value.isNull() && value.toInt() == 1);
        break;
    case RecordBinding::Kind::Memo:
        static_cast<QPlainTextEdit*>(b.widget)->setPlainText(value.isNull() ? QString() : value.toString());
        break;
    case RecordBinding::Kind::Lookup: {
        auto* box = static_cast<QComboBox*>(b.widget);
        box->setCurrentIndex(value.isNull() ? -1 : box->findData(value.toInt()));
        break;
    }
    }
}

void WriteRecordBinding(const RecordBinding& b, plat::db::Field field) {
    switch (b.kind) {
    case RecordBinding::Kind::Text:
        field.setString(static_cast<QLineEdit*>(b.widget)->text());
        break;
    case RecordBinding::Kind::Number: {
        const QString text = static_cast<QLineEdit*>(b.widget)->text().trimmed();
        bool ok = false;
        const double value = QLocale::c().toDouble(text, &ok);
        if (text.isEmpty())
            field.setNull();
        else if (ok)
            field.setDouble(value);
        // Text that is no number (yet) stays in the edit; the post refuses it.
        break;
    }
    case RecordBinding::Kind::Date: {
        const QString text = static_cast<QLineEdit*>(b.widget)->text().trimmed();
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (text.isEmpty())
            field.setNull();
        else if (date.isValid())
            field.setDateTime(date.startOfDay());
        break;
    }
    case RecordBinding::Kind::Check:
        field.setInteger(static_cast<QCheckBox*>(b.widget)->isChecked() ? 1 : 0);
        break;
    case RecordBinding::Kind::Memo:
        field.setString(static_cast<QPlainTextEdit*>(b.widget)->toPlainText());
        break;
    case RecordBinding::Kind::Lookup: {
        const QVariant id = static_cast<QComboBox*>(b.widget)->currentData();
        if (id.isValid())
            field.setInteger(id.toInt());
        else
            field.setNull();
        break;
    }
    }
}

void LimitRecordTextLengths(std::span<const RecordBinding> bindings,
                            std::span<const schema::Column> columns) {
    for (const RecordBinding& b : bindings) {
        if (auto* edit = qobject_cast<QLineEdit*>(b.widget); edit && b.kind == RecordBinding::Kind::Text)
            if (const int length = TextColumnLength(columns, b.field); length > 0)
                edit->setMaxLength(length);
    }
}

} // namespace kelb
