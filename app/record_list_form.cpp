// The forms that edit one record at a time beside the list of all: the list, the record's navigator, the
// search, and the steps that read their datasets again and find the record.
#include "app/record_list_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/datamod.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/update_sql.h"

namespace kelb {

RecordListForm::RecordListForm(AppContext& context, QWidget* parent)
    : FormDialog(context, plat::ui::ShowRule::EveryShow, parent) {}

RecordListForm::~RecordListForm() = default;

// Must run before the other steps of the form: mList, mRecord and cxGrid1 are null until then, and
// guarded(), editing() and layOutBesideList() use them without a test.
void RecordListForm::createRecordList(const ListParts& parts) {
    mList = parts.list;
    mRecord = parts.record;

    cxGrid1 = new DataSetList(mList, QStringLiteral("cxGridTV1"), this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGridTV1 = cxGrid1->view();
    cxGrid1->setColumns({parts.column});
    Edit1 = cxGrid1->addSearch(QStringLiteral("Edit1"));
    if (!parts.countLabel.isEmpty())
        cxGrid1->addCountLabel(parts.countLabel);
    cxGrid1->addFirstLast(QStringLiteral("btnNavFirst"), QStringLiteral("btnNavLast"));
    btnNavFirst = cxGrid1->firstButton();
    btnNavLast = cxGrid1->lastButton();

    using Nav = DataSetNavigator;
    DBNavigator2 = new DataSetNavigator(mRecord, Nav::Edit | Nav::Post | Nav::Cancel | parts.moreButtons,
                                        QStringLiteral("btnNav"), this);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    btnNavEdit = DBNavigator2->button(Nav::Edit);
    btnNavPost = DBNavigator2->button(Nav::Post);
    btnNavCancel = DBNavigator2->button(Nav::Cancel);
    DBNavigator2->setHandler(Nav::Edit, [this] { btnNavEditClick(); });
    DBNavigator2->setHandler(Nav::Post, [this] { btnNavPostClick(); });
    DBNavigator2->setHandler(Nav::Cancel, [this] { btnNavCancelClick(); });

    // The list cannot move away from a record with unsaved changes, nor search for others.
    cxGrid1->setRunner(runner());
    cxGrid1->setMoveGuard([this] { return notEditing(); });
    cxGrid1->setSearchGuard([this] { return notEditing(); });
    // By the time this runs the list is on its new row, so -2 leaves it there and only the record
    // is opened again.
    cxGrid1->setMoved([this] { locateRecord(-2); });
    connect(cxGrid1, &DataSetList::searchChanged, this, [this] { Edit1Change(); });
}

void RecordListForm::layOutBesideList(QLayout* commands, QWidget* pages, QWidget* belowList) {
    auto* left = new QVBoxLayout;
    left->addWidget(cxGrid1, 1);
    if (belowList)
        left->addWidget(belowList);
    auto* right = new QVBoxLayout;
    right->addLayout(commands);
    right->addWidget(pages, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 4);
}

void RecordListForm::bindRecord(FieldBindings& bindings) {
    bindings.setRunner(runner());
    bindings.setEditStarter([this] { return beginEdit(); });
}

plat::db::Query* RecordListForm::browseQuery(const QString& name, const QString& sql) {
    return MakeNamedQuery(&mContext.DMMain->IBTransAC1, this, name, sql);
}

// The caller keeps the returned pointer and must pass it to releaseRecordUpdate(). \p beforePost
// may not be empty, because it is called without a test at each post.
plat::db::UpdateSql* RecordListForm::newRecordUpdate(plat::db::Query* record,
                                                     void (*fill)(plat::db::UpdateSql&),
                                                     std::function<void()> beforePost) {
    auto* update = new plat::db::UpdateSql;
    fill(*update);
    record->setUpdateObject(update);
    record->setBeforePost([check = std::move(beforePost)](plat::db::Query&) { check(); });
    return update;
}

void RecordListForm::releaseRecordUpdate(plat::db::UpdateSql*& update) {
    // The dataset lets go of the object before it is deleted, so it never holds a dangling
    // pointer. Clearing the caller's pointer makes a second call harmless.
    mRecord->setUpdateObject(nullptr);
    delete update;
    update = nullptr;
}

void RecordListForm::fillLookup(QComboBox* box, plat::db::Query& lookup, const char* keyField,
                                const char* textField) {
    box->clear();
    if (!lookup.active())
        return;
    // The loop below is bounded by recordCount(), so the rows are all fetched before it starts.
    lookup.fetchAll();
    const int key = lookup.fieldIndex(QLatin1String(keyField));
    const int text = lookup.fieldIndex(QLatin1String(textField));
    for (int row = 0; row < lookup.recordCount(); ++row)
        box->addItem(lookup.valueAt(row, text).toString().trimmed(), lookup.valueAt(row, key));
}

bool RecordListForm::guarded(const std::function<void()>& body) {
    // The id is asked for only when the list has to be read again, so it reflects what \p body
    // noted before it failed.
    return RunReshowingList(mContext, *mList, body, [&] { showAgain(recordToShowAgain()); });
}

bool RecordListForm::editing() const {
    return mRecord->editing();
}

bool RecordListForm::notEditing() {
    return NotEditing(mContext.dialogs, editing());
}

bool RecordListForm::beginEdit() {
    return BeginRecordEdit(*mRecord, mLoading, [this] { refuseEdit(); });
}

void RecordListForm::showAgain(int id) {
    // The datasets come first: locateRecord() looks for the id among the rows just read, and the
    // record is opened from the row it ends on.
    reopenDatasets();
    locateRecord(id);
}

void RecordListForm::runListCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const plat::db::ConcurrentChangeError&) {
        // What another user did meanwhile shows before the message says what was not done.
        guarded([&] { showAgain(recordToShowAgain()); });
        // Throwing on also skips the caller's steps after the command, such as the refresh that
        // follows a successful delete.
        throw;
    }
}

void RecordListForm::moveListTo(int id) {
    if (id >= 0 && mList->active()) {
        LocateRecordById(*mList, id);
        mList->fetchAll();
        // An id that is not found leaves the list past its last row, where there is no current
        // record; the first row is taken instead, unless the list is empty.
        if (mList->eof() && !mList->isEmpty())
            mList->first();
    }
    cxGrid1->showCurrent();
}

void RecordListForm::openListedRecord(const char* keyField) {
    const QString key = QLatin1String(keyField);
    // A closed list, an empty one and one standing past its end all count as having no row. The
    // record dataset is opened in these cases too, with the key -1, so callers can ask it
    // isEmpty() without first asking whether it is open.
    const bool hasRow = mList->active() && !mList->isEmpty() && !mList->eof();
    mRecord->param(key).setInteger(hasRow ? mList->field(key).asInteger() : -1);
    mRecord->open();
}

void RecordListForm::Edit1Change() {
    guarded([&] {
        // A form that never called setNewCommand() has no such command, hence the test.
        if (mNewCommand)
            mNewCommand->setEnabled(Edit1->text().isEmpty());
        showAgain(-2);
    });
}

void RecordListForm::btnNavEditClick() {
    guarded([&] { beginEdit(); });
}

void RecordListForm::btnNavPostClick() {
    guarded([&] {
        // recordToShowAgain() is evaluated after the post, inside the innermost step, so an id
        // noted by the before-post check is already in place.
        PostPendingEditThen(*mRecord, [&] { refreshAfterCommit([&] { showAgain(recordToShowAgain()); }); });
    });
}

void RecordListForm::btnNavCancelClick() {
    guarded([&] { CancelPendingEditThen(*mRecord, [&] { recordCancelled(); }); });
}

} // namespace kelb
