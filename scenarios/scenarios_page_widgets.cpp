// The scenario editor's widgets, built in code: pages, lists, data-bound edits and buttons.
#include "scenarios/scenarios.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dataset_list.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/grid_models.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "platform/db/query.h"

namespace sc = kelb::schema;

namespace {

// A parcel list beside a wide definition page is otherwise squeezed until its description
// column is a letter wide; it keeps room for its columns as they are first laid out.
void keepColumnsWhole(kelb::DataSetList* list) {
    // The width is summed from the columns as they stand now, so the list must have its columns
    // already. With columns of 100 and 200 pixels, no row header, a frame of 1 and a scroll bar of
    // 16 the minimum becomes 300 + 0 + 2 + 16 + 4 = 322. A column widened later doesn't raise it.
    QTableView* view = list->view();
    const int vertical = view->verticalHeader()->isVisible() ? view->verticalHeader()->sizeHint().width() : 0;
    list->setMinimumWidth(view->horizontalHeader()->length() + vertical + 2 * view->frameWidth() +
                          view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
}

QString n(const char* name) {
    return QString::fromLatin1(name);
}

using Kind = kelb::ListColumn::Kind;

// The four builders below fill a ListColumn in the order field, caption, kind, decimals, editable.
// A change to that order has to be followed in each of them and in the measurement date column,
// which createScatPage() writes out by hand.
kelb::ListColumn text(const char* field, const char* caption) {
    return {n(field), QString::fromLatin1(caption), Kind::Text, 0, false};
}
// The decimals are those shown in the list. A column is read-only unless the caller passes true,
// as the vertex coordinates, the node elevation and the dynamic measurements do.
kelb::ListColumn number(const char* field, const char* caption, int decimals, bool editable = false) {
    return {n(field), QString::fromLatin1(caption), Kind::Number, decimals, editable};
}
kelb::ListColumn check(const char* field, const char* caption, bool editable = false) {
    return {n(field), QString::fromLatin1(caption), Kind::Check, 0, editable};
}
// Makes a read-only column, with no parameter to change that; the one date column that is edited
// in its list is therefore built without this helper.
kelb::ListColumn date(const char* field, const char* caption) {
    return {n(field), QString::fromLatin1(caption), Kind::Date, 0, false};
}

// The VCL's clGreen, clRed, clYellow and clWhite, and the grids' selection colour 12572888.
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);
// 12572888 is 0xBFD8D8, and a VCL colour keeps red in its lowest byte: red is 0xD8 = 216, green
// 0xD8 = 216 and blue 0xBF = 191.
const QColor kSelection(216, 216, 191);

// A page of a page control with a vertical layout that other files may add to.
QWidget* addPage(QTabWidget* pages, const QString& name, const QString& caption) {
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    // The layout has to be a QVBoxLayout, because scrolledPage() casts the page's layout to that
    // type before it adds the scroll area.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    pages->addTab(page, caption);
    return page;
}

// The contents of a page in a frameless scroll area filling it: its controls keep their size in a
// window smaller than they need and scroll, and take the room of a larger window.
QWidget* scrolledPage(QWidget* page) {
    // The two new widgets are named after the page: for tsRectDefinition they are
    // tsRectDefinitionScroll and tsRectDefinitionBody. The caller builds its controls on the
    // returned body and reaches the body's layout with bodyLayout(); a control put on the page
    // itself would stand outside the scrolling part.
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    // Lets the body grow to the size of the view. Without it the body would keep its own size and
    // the edits wouldn't widen with the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page must come from addPage(): the cast gives null for a page with no layout or with a
    // layout of another kind, and the result is used unchecked.
    qobject_cast<QVBoxLayout*>(page->layout())->addWidget(scroll);
    auto* body = new QWidget(scroll);
    body->setObjectName(page->objectName() + QStringLiteral("Body"));
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    return body;
}

// The counterpart of scrolledPage(), which gives its body this kind of layout. For a widget with
// another layout, or none, the result is null.
QVBoxLayout* bodyLayout(QWidget* body) {
    return qobject_cast<QVBoxLayout*>(body->layout());
}

// Makes an empty tab widget and puts it in no layout. The caller adds it to one, except where the
// parent is a splitter, which takes a new child as its next pane.
QTabWidget* addPageControl(QWidget* parent, const QString& name) {
    auto* pc = new QTabWidget(parent);
    pc->setObjectName(name);
    return pc;
}

// A page of a page control: where its pointer goes, its object name and its caption.
struct PageSpec {
    // A reference to the form's own pointer, so that addPages() can store the new page through it.
    // The specs live as long as the call they are written in, and the form's members outlast them.
    QWidget*& page;
    const char* name;
    const char* caption;
};

// The order of the specs is the order of the tabs. The form's page pointers are set here and not
// before, so code that builds the contents of a page must run after this call.
void addPages(QTabWidget* pc, std::initializer_list<PageSpec> pages) {
    for (const PageSpec& p : pages)
        p.page = addPage(pc, n(p.name), QString::fromLatin1(p.caption));
}

QTabWidget* addPageControl(QWidget* parent, const QString& name, std::initializer_list<PageSpec> pages) {
    QTabWidget* pc = addPageControl(parent, name);
    addPages(pc, pages);
    return pc;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* edit(QWidget* parent, const QString& name, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    // Keeps a few digits readable when the grid column an edit stands in is squeezed.
    e->setMinimumWidth(80);
    return e;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

QPlainTextEdit* memo(QWidget* parent, const QString& name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    return m;
}

// The navigator of a record edited in place: Edit, Post and Cancel.
kelb::DataSetNavigator* editNavigator(plat::db::Query* dataset, const QString& name, QWidget* parent) {
    return new kelb::DataSetNavigator(
        dataset, kelb::DataSetNavigator::Edit | kelb::DataSetNavigator::Post | kelb::DataSetNavigator::Cancel,
        name, parent);
}

// A command button: where its pointer goes, its object name and its caption.
struct ButtonSpec {
    // Bound to the form's member in the same way as PageSpec::page: addButtons() creates the
    // button and stores it through this reference.
    QPushButton*& button;
    const char* name;
    const char* caption;
};

// The buttons, made in the order given (which is their tab order), one after another in layout.
void addButtons(QWidget* parent, QBoxLayout* layout, std::initializer_list<ButtonSpec> buttons) {
    for (const ButtonSpec& b : buttons) {
        b.button = button(parent, n(b.name), QString::fromLatin1(b.caption));
        layout->addWidget(b.button);
    }
}

// A row of buttons kept to the left by a stretch.
QHBoxLayout* buttonRow(QWidget* parent, std::initializer_list<ButtonSpec> buttons) {
    // The row belongs to no widget until the caller adds it to a layout, while the buttons have
    // their parent from the start. A caller that dropped the result would leave the buttons
    // unplaced on the parent.
    auto* row = new QHBoxLayout;
    addButtons(parent, row, buttons);
    row->addStretch();
    return row;
}

// A radio group: a titled box of radio buttons whose ids are the values they stand for.
QGroupBox* radioGroup(QWidget* parent, const QString& name, const QString& title, QButtonGroup*& group,
                      const std::vector<std::pair<int, QString>>& items, bool horizontal = false) {
    // Fills group for the caller, who hands it to a FieldBindings::addChoice(), while the returned
    // box is what goes into a layout. For DBRGUnits the box has that name, the group is
    // DBRGUnits_buttons and the buttons are DBRGUnits_0 and DBRGUnits_1.
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    // The box owns the group, so the two go together and the form needs no clean-up for it.
    group = new QButtonGroup(box);
    group->setObjectName(name + QStringLiteral("_buttons"));
    // Both sides are cast to QBoxLayout because the conditional operator can't find a common type
    // for two different derived pointers.
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    for (const auto& [value, caption] : items) {
        auto* rb = new QRadioButton(caption, box);
        rb->setObjectName(name + QStringLiteral("_%1").arg(value));
        // The id is the value stored in the column. Without it QButtonGroup would give the buttons
        // negative ids of its own, and neither the binding nor the layout rules, which compare
        // with 0, 1, 2 and 3, would find a match.
        group->addButton(rb, value);
        layout->addWidget(rb);
    }
    return box;
}

// Rows of label + control pairs in a grid layout.
struct Rows {
    // The grid is owned by the widget it was made for; Rows merely points to it. The counter is
    // part of the object, so a copy would count on its own and place its rows over those of the
    // first; helpers that add rows take Rows by reference or return the one to go on with.
    QGridLayout* grid;
    int row = 0;
    // Column 0 takes the label, column 1 the control and column 2 a widget such as a button beside
    // it. Without a label or extra widget that cell stays empty, and the row is used up just the
    // same, so the following rows keep their places.
    void add(QWidget* label, QWidget* control, QWidget* extra = nullptr) {
        if (label)
            grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    }
    // The widget lies across the three columns that add() uses, and row++ leaves the counter on
    // the next free row. After two add() calls and one span() from 0, row is 3, which callers also
    // use as the empty row that takes up spare height.
    void span(QWidget* w) { grid->addWidget(w, row++, 0, 1, 3); }
};

// Installs a new grid on parent and starts at row 0. The parent must not have a layout yet, as a
// widget takes one layout. Callers that nest the widget in another grid set the margins back to 0
// to keep the edges in line.
Rows rowsIn(QWidget* parent) {
    auto* grid = new QGridLayout(parent);
    grid->setContentsMargins(4, 4, 4, 4);
    return Rows{grid};
}

// The first rows of a parcel, rectangular or polygonal alike: code, description, active, pillar.
// The controls are named "db" and their field, their labels after the parcel kind.
struct ParcelHead {
    // References to the form's pointers: with the dbRP_ members addParcelHeadRows() fills in the
    // rectangular parcel's controls, with the dbPP_ members the polygonal one's. The members are
    // given by position, so their order here has to match the order in both calls.
    QLineEdit*& code;
    QLineEdit*& descr;
    QCheckBox*& active;
    QCheckBox*& pillar;
};

// A code and its description on one row, each after its label ("<labelPrefix>Code" captioned
// \p codeCaption, "<labelPrefix>Descr"); both grow with the row, the description \p descrStretch
// times as much as the code.
void addCodeRow(QGridLayout* head, QWidget* parent, const QString& labelPrefix, const QString& codeCaption,
                QLineEdit* code, QLineEdit* descr, int descrStretch) {
    // The four widgets take columns 0 to 3 of row 0. The label columns have no stretch, so spare
    // width goes to the edits: with descrStretch 3, as on the General page, the code gets one
    // quarter of it and the description three.
    head->addWidget(label(parent, labelPrefix + QStringLiteral("Code"), codeCaption), 0, 0);
    head->addWidget(code, 0, 1);
    head->addWidget(label(parent, labelPrefix + QStringLiteral("Descr"), QStringLiteral("Description")), 0,
                    2);
    head->addWidget(descr, 0, 3);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, descrStretch);
}

// The code and the description share one row across the page, the description twice as wide, so
// both show what they hold however narrow the columns of values below are and both grow with a
// wider window, of which the list beside the page takes its share too; the two checks start the
// column of values.
void addParcelHeadRows(QGridLayout* head, Rows& values, QWidget* parent, const char* fieldPrefix,
                       const char* labelPrefix, const ParcelHead& c) {
    // The prefixes end where the column's own name starts: "RP_" gives dbRP_CODE, dbRP_DESCR and
    // so on, and "lblRect" gives lblRectCode and lblRectDescr. A prefix without its underscore
    // would change the object names.
    const QString db = QStringLiteral("db") + n(fieldPrefix);
    const QString lbl = n(labelPrefix);
    // The controls are created in the order they are read on the page, code, description, active
    // and pillar, because Qt's default tab order follows the order of creation.
    c.code = edit(parent, db + QStringLiteral("CODE"));
    c.descr = edit(parent, db + QStringLiteral("DESCR"));
    c.active = checkBox(parent, db + QStringLiteral("ACTIVE_OPT"), QStringLiteral("Active Parcel"));
    c.pillar = checkBox(parent, db + QStringLiteral("PARCEL_OPT"), QStringLiteral("Parcel is a Pillar"));
    addCodeRow(head, parent, lbl, QStringLiteral("Parcel Code"), c.code, c.descr, 2);
    // The checks were made on parent, but adding them to the grid moves them to the widget that
    // has the grid as its layout. They use its rows 0 and 1, so the caller's own values start at
    // row 2.
    values.span(c.active);
    values.span(c.pillar);
}

// A grid for a parcel's head row, without margins of its own.
QGridLayout* headGrid() {
    auto* head = new QGridLayout;
    head->setContentsMargins(0, 0, 0, 0);
    return head;
}

// A parcel's head row across both columns of \p columns at \p row, over the rows of \p values (a
// widget without margins of its own, whose parent holds the head's controls) that its checks start.
Rows addParcelHead(QGridLayout* columns, int row, QWidget* values, const char* fieldPrefix,
                   const char* labelPrefix, const ParcelHead& c) {
    // The head goes into the outer grid, over both columns, while the returned Rows belongs to the
    // values widget, which the caller still has to place in the outer grid below the head.
    QGridLayout* head = headGrid();
    columns->addLayout(head, row, 0, 1, 2);
    Rows r = rowsIn(values);
    // rowsIn() sets margins of 4; they are taken away so that the values line up with the head row
    // above, which has none.
    r.grid->setContentsMargins(0, 0, 0, 0);
    // The head's edits get the parent of values as theirs, since the head lies outside values. So
    // values must have been created with the widget that carries the outer grid as its parent.
    addParcelHeadRows(head, r, values->parentWidget(), fieldPrefix, labelPrefix, c);
    return r;
}

// The subsidence factor and influence coefficients of a parcel, named as its head rows are.
struct ParcelFactors {
    // Eight references filled in by position from the form's members, once for the rectangular and
    // once for the polygonal parcel. Both calls list them in this order, and five of them are
    // edits that the compiler wouldn't tell apart if two were swapped.
    QLineEdit*& subsFactor;
    QLineEdit*& subsFactorAuto;
    QCheckBox*& subsFactorOpt;
    QLineEdit*& percentHardrock;
    QCheckBox*& subsFactorPanelOpt;
    QLineEdit*& tanb;
    QLineEdit*& bsStrain;
    QLineEdit*& slopeCoeff;
};

// A button "All" that gives every parcel of the scenario the value of its row.
struct AllButton {
    // Set by addParcelFactorRows() when it makes the button; the name is the object name, since
    // the caption is "All" for each of them.
    QPushButton*& button;
    const char* name;
};

// Polygonal parcels have an "All" button beside the factor, the tangent and the strain factor.
struct ParcelAllButtons {
    AllButton subsFactor;
    AllButton tanb;
    AllButton bsStrain;
};

// Appends seven rows to those already in r, so it runs after the caller's own rows. For a
// rectangular parcel it starts at row 4 (two checks, thickness, elevation) and leaves r.row at 11;
// a polygonal parcel has one row more before it and ends at 12.
void addParcelFactorRows(Rows& r, QWidget* parent, const char* fieldPrefix, const char* labelPrefix,
                         const ParcelFactors& c, const ParcelAllButtons* all = nullptr) {
    const QString db = QStringLiteral("db") + n(fieldPrefix);
    const QString lbl = n(labelPrefix);
    // Creates the button, stores it through the reference in b and returns it for Rows::add().
    // With a null pointer it returns null, which add() reads as no extra widget; this is how the
    // rectangular page gets the same rows without the buttons.
    const auto allButton = [&](const AllButton* b) -> QPushButton* {
        return b ? (b->button = button(parent, n(b->name), QStringLiteral("All"))) : nullptr;
    };
    c.subsFactor = edit(parent, db + QStringLiteral("SUBS_FACTOR"));
    c.subsFactorAuto = edit(parent, db + QStringLiteral("SUBS_FACTOR_AUTO_CALC"), true);
    // Made right after the edits of its row, before the next row's controls, so that the tab key
    // goes from the factor to its button. The other two buttons follow their edits in the same
    // way.
    QPushButton* subsFactorAll = allButton(all ? &all->subsFactor : nullptr);
    {
        // The typed and the calculated factor share one cell through this small container.
        // ApplyOptionLayout() shows one and hides the other by the value of the SUBS_FACTOR_OPT
        // column, and as a hidden widget takes no room in a box layout, the visible one fills the
        // cell.
        auto* factors = new QWidget(parent);
        auto* fl = new QHBoxLayout(factors);
        fl->setContentsMargins(0, 0, 0, 0);
        fl->addWidget(c.subsFactor);
        fl->addWidget(c.subsFactorAuto);
        r.add(label(parent, lbl + QStringLiteral("SubsFactor"),
                    QStringLiteral("Supercritical Subs. Factor (%)")),
              factors, subsFactorAll);
    }
    c.subsFactorOpt = checkBox(parent, db + QStringLiteral("SUBS_FACTOR_OPT"),
                               QStringLiteral("Calculate Subs. Factor based on % Hardrock "));
    r.span(c.subsFactorOpt);
    c.percentHardrock = edit(parent, db + QStringLiteral("PERCENT_HARDROCK"));
    r.add(label(parent, lbl + QStringLiteral("Hardrock"), QStringLiteral("Percent Hardrock")),
          c.percentHardrock);
    c.subsFactorPanelOpt = checkBox(parent, db + QStringLiteral("SUBS_FACTOR_PANEL_OPT"),
                                    QStringLiteral("Subs. Factor for Room and Pillar Panel"));
    r.span(c.subsFactorPanelOpt);
    c.tanb = edit(parent, db + QStringLiteral("TANB"));
    QPushButton* tanbAll = allButton(all ? &all->tanb : nullptr);
    r.add(label(parent, lbl + QStringLiteral("Tanb"), QStringLiteral("Tangent of Influence Angle")), c.tanb,
          tanbAll);
    c.bsStrain = edit(parent, db + QStringLiteral("BS_STRAIN"));
    QPushButton* bsAll = allButton(all ? &all->bsStrain : nullptr);
    r.add(label(parent, lbl + QStringLiteral("Bs"), QStringLiteral("Strain Factor")), c.bsStrain, bsAll);
    c.slopeCoeff = edit(parent, db + QStringLiteral("SLOPE_COEFF"));
    r.add(label(parent, lbl + QStringLiteral("Slope"), QStringLiteral("Slope Coefficient")), c.slopeCoeff);
}

// A column that the dataset doesn't have gives an invalid QVariant, not an error. Such a value
// counts as null and converts to 0, so a list whose query lacks the column is still painted.
QVariant valueAt(plat::db::Query* q, int row, const char* field) {
    const int i = q->fieldIndex(n(field));
    return i < 0 ? QVariant() : q->valueAt(row, i);
}

// The colour rule of a list: the selected row in the selection colour, its text red while the
// row's active column is 0; option columns green (1) or red (other values), a pillar column
// yellow (1) or white.
kelb::CellColourDelegate::Rule listRule(kelb::DataSetList* list, const char* activeField,
                                        std::vector<const char*> flagColumns = {},
                                        const char* pillarColumn = nullptr) {
    // The lambda copies the pointers and the vector, so it doesn't depend on the ListSpec it was
    // made from. The names are kept as plain pointers and must be constants that outlive the list,
    // as the schema names are. It looks values up by index.row(), so row numbers of the view must
    // be those of the dataset.
    return [list, activeField, flagColumns, pillarColumn](const QModelIndex& index, bool selected) {
        kelb::CellColours c;
        plat::db::Query* q = list->dataset();
        // With no dataset there is nothing to look up, and the cell gets the default colours.
        if (!q)
            return c;
        // Set first, so that the option and pillar colours below replace it: in a selected row
        // those cells keep their own colour and the rest of the row shows the selection.
        if (selected)
            c.background = kSelection;
        // Applies to any row, selected or not: 0 gives red text, while null and other numbers give
        // black. Without an active column the text colour isn't set at all.
        if (activeField) {
            const QVariant active = valueAt(q, index.row(), activeField);
            c.text = !active.isNull() && active.toInt() == 0 ? kRed : QColor(Qt::black);
        }
        // An option cell that is null converts to 0 and so turns red like an option that is off;
        // green needs exactly 1.
        for (const char* f : flagColumns)
            if (index.column() == list->columnOf(n(f)))
                c.background = valueAt(q, index.row(), f).toInt() == 1 ? kGreen : kRed;
        // Runs last, so a column named both as an option and as the pillar column would end up
        // yellow or white.
        if (pillarColumn && index.column() == list->columnOf(n(pillarColumn)))
            c.background = valueAt(q, index.row(), pillarColumn).toInt() == 1 ? kYellow : kWhite;
        return c;
    };
}

// A list of records with its colours and its count below.
struct ListSpec {
    // The pages fill this struct with designated initializers, which C++ accepts in declaration
    // order alone; moving a member means reordering the calls that name it. The members without a
    // default, from dataset to countName, are the ones each call gives.
    plat::db::Query* dataset;
    const char* viewName;
    std::vector<kelb::ListColumn> columns;
    const char* countName;
    // Null means that the list doesn't mark inactive rows in red, as in the summary of scenarios,
    // which shows the state by a coloured cell instead.
    const char* activeField = nullptr;
    // Columns painted green or red by listRule(); a name here has an effect when the same column
    // is also among columns.
    std::vector<const char*> flagColumns = {};
    const char* pillarColumn = nullptr;
    // The object name of a search edit, and at the same time the switch for having one: with null
    // the list is built without it.
    const char* searchName = nullptr;
    /// Every record read when the list opens (no grid mode).
    bool fetchAll = true;
    // Set for the two parcel lists beside their definition pages. It fixes a minimum width, so it
    // suits lists of few columns; on a wide summary it would force the window to the full width of
    // the table.
    bool keepColumnsWhole = false;
    // Off by default, so that a list has one selected row; the parcel and point summaries turn it
    // on.
    bool multiSelect = false;
};

// Builds a list in the order its parts depend on and hands back three things: the list as the
// result, its view and its count label through the references. The list isn't placed; the caller
// adds it to the layout of a page.
kelb::DataSetList* countedList(QWidget* parent, const ListSpec& spec, QTableView*& view, QLabel*& count) {
    auto* list = new kelb::DataSetList(spec.dataset, n(spec.viewName), parent);
    view = list->view();
    if (spec.searchName)
        list->addSearch(n(spec.searchName));
    // Comes before the minimum width, which is measured from the header and would be too small
    // without the columns.
    list->setColumns(spec.columns);
    if (spec.fetchAll)
        list->setGridMode(false);
    // Here the member of the spec is the switch and the function of the same name does the work;
    // inside this function the two don't clash, as the member is reached through spec.
    if (spec.keepColumnsWhole)
        keepColumnsWhole(list);
    if (spec.multiSelect)
        list->setMultiSelect(true);
    // The rule holds a pointer to this list and is given to this same list, so it isn't called
    // with a list that is gone.
    list->setColourRule(listRule(list, spec.activeField, spec.flagColumns, spec.pillarColumn));
    count = list->addCountLabel(n(spec.countName));
    return list;
}

// A page listing records beside the pages of the current one: a splitter filling the page, with
// the list and its commands below it on the left, in a column without margins.
struct ListSide {
    // The pieces that callers go on with: split for the pages on the right, left and layout for
    // further controls under the commands, list for the form's own pointer. It owns nothing; the
    // widgets belong to their Qt parents.
    QSplitter* split;
    QWidget* left;
    QVBoxLayout* layout;
    kelb::DataSetList* list;
};

ListSide listSide(QWidget* page, QVBoxLayout* pageLayout, const ListSpec& spec, QTableView*& view,
                  QLabel*& count, std::initializer_list<ButtonSpec> commands) {
    // Builds the left half of such a page; recordPages() adds the right half. In between, or after
    // it, a caller may still append to side.layout, as createScatPage() does with the point
    // distribution and the reverse button.
    ListSide side;
    side.split = new QSplitter(Qt::Horizontal, page);
    pageLayout->addWidget(side.split);
    // A widget created with a splitter as its parent becomes its next pane, so this column is pane
    // 0 and the pages made later are pane 1. recordPages() sets its stretch factors by these
    // numbers.
    side.left = new QWidget(side.split);
    side.layout = new QVBoxLayout(side.left);
    side.layout->setContentsMargins(0, 0, 0, 0);
    side.list = countedList(side.left, spec, view, count);
    // The stretch gives the list the spare height; the command buttons below it keep their own.
    side.layout->addWidget(side.list, 1);
    addButtons(side.left, side.layout, commands);
    return side;
}

// The pages of the current record, right of the list and four times as wide where the list's
// texts need no more.
QTabWidget* recordPages(const ListSide& side, const QString& name, std::initializer_list<PageSpec> pages) {
    // Must follow listSide() on the same splitter, with no other child added in between: indexes 0
    // and 1 below stand for the list and these pages, and they are set by order of creation.
    QTabWidget* pc = addPageControl(side.split, name, pages);
    side.split->setStretchFactor(0, 1);
    side.split->setStretchFactor(1, 4);
    // A wider window lets the list show what its descriptions hold once the pages have their room.
    kelb::GiveListItsRoom(side.split, side.list->view());
    return pc;
}

} // namespace

// Builds the whole window, and the order matters. The pages of PageControl1 exist before the
// methods that fill them. createGeneralPage() creates mScenarioBindings, to which the scattered
// point and tools pages add; createMinePlanPage() creates mRectBindings, which the plot page uses;
// createGridPage() creates tabScat for createScatPage(). createOtherPages() is last, as it
// collects the labels of the others for their units. The loops at the end need each list and each
// set of bindings in place.
void TfrmScenarios::createControls() {
    auto* top = new QHBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    top->addWidget(splitter);

    // --- left: the scenario list
    cxGrid1 = new kelb::DataSetList(QDD_Grid, QStringLiteral("cxGridTV1"), splitter);
    cxGridTV1 = cxGrid1->view();
    // The search, the count and the first and last buttons are parts of the list; the form keeps
    // pointers to them for its own use.
    cxGrid1->setColumns({text(sc::SCENARIOS::SC_CODE, "Scenario Code")});
    Edit1 = cxGrid1->addSearch(QStringLiteral("Edit1"));
    lblCountSC1 = cxGrid1->addCountLabel(QStringLiteral("lblCountSC1"));
    cxGrid1->addFirstLast(QStringLiteral("btnNavFirst"), QStringLiteral("btnNavLast"));
    btnNavFirst = cxGrid1->firstButton();
    btnNavLast = cxGrid1->lastButton();
    // Reads the scenarios completely when the list opens, as ListSpec::fetchAll does for the lists
    // made by countedList().
    cxGrid1->setGridMode(false);
    // The list has a single column, so the last section is the whole table and follows the width
    // of the pane.
    cxGridTV1->horizontalHeader()->setStretchLastSection(true);
    // No option or pillar columns here: an inactive scenario is told by its red text alone.
    cxGrid1->setColourRule(listRule(cxGrid1, sc::SCENARIOS::SC_ACTIVE_OPT));

    // --- right: top row and pages
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    btnNew = button(right, QStringLiteral("btnNew"), QStringLiteral("Add Scenario"));
    btnExport = button(right, QStringLiteral("btnExport"), QStringLiteral("Export"));
    // The navigator makes the three buttons itself; the form takes their pointers below so that it
    // can treat them like its other buttons.
    navQSC = editNavigator(QSC, QStringLiteral("btnNav"), right);
    btnNavEdit = navQSC->button(kelb::DataSetNavigator::Edit);
    btnNavPost = navQSC->button(kelb::DataSetNavigator::Post);
    btnNavCancel = navQSC->button(kelb::DataSetNavigator::Cancel);
    btnClose = button(right, QStringLiteral("btnClose"), QStringLiteral("Close"));
    row->addWidget(btnNew);
    row->addWidget(btnExport);
    row->addWidget(navQSC);
    row->addStretch();
    row->addWidget(btnClose);
    rightLayout->addLayout(row);
    // Made empty and filled further down, since its tabs are plain pages whose contents are built
    // by the methods called after it.
    PageControl1 = addPageControl(right, QStringLiteral("PageControl1"));
    rightLayout->addWidget(PageControl1, 1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 5);
    // The minimum lies below the starting width of 220, so the user can still narrow the list by
    // 20 pixels. When the window grows, the stretch factors 1 and 5 give most of the gain to the
    // pages.
    cxGrid1->setMinimumWidth(200);
    splitter->setSizes({220, 1180});

    addPages(PageControl1, {{tsGeneral, "tsGeneral", "General"},
                            {tsMap, "tsMap", "Map"},
                            {tsMinePlan, "tsMinePlan", "Mine Plan"},
                            {tsPredPoints, "tsPredPoints", "Prediction Points"},
                            {tsSummary, "tsSummary", "Summary"},
                            {tsScenarioPlot, "tsScenarioPlot", "Scenario Plot"},
                            {tsTools, "tsTools", "Tools"}});

    createGeneralPage();
    createMinePlanPage();
    createGridPage();
    createScatPage();
    createSummaryPage();
    createOtherPages();

    // The work that a binding does for a change in its control runs through the form's guarded(),
    // the same wrapper the lists get below. A new set of bindings has to be added to this list to
    // get it too.
    for (kelb::FieldBindings* b :
         {mScenarioBindings, mRectBindings, mPolyBindings, mPointBindings, mGridBindings})
        b->setRunner([this](const std::function<void()>& body) { guarded(body); });
    for (kelb::DataSetList* list :
         {cxGrid1, cxGrid2, cxGrid3, cxGrid4, cxGrid5, cxGrid6, cxGrid7, cxGrid8, cxGrid9, cxGrid10, cxGrid11,
          cxGrid12, cxGrid13, cxGrid14, cxGrid15, cxGrid16, cxGrid17}) {
        // Set before the summaries are skipped, so the four project summaries run through
        // guarded() as well, though they get neither a move guard nor a move handler.
        list->setRunner([this](const std::function<void()>& body) { guarded(body); });
        plat::db::Query* q = list->dataset();
        // Summaries are not part of the chain; moving in them moves nothing else.
        if (q == QRP_Sum || q == QPP_Sum || q == QSP_Sum || q == QGP_Sum)
            continue;
        // A move to another record goes through postPendingEdits() first and the list gets its
        // answer; the records in the edits belong to the row being left, so this has to come
        // before the move.
        list->setMoveGuard([this] { return postPendingEdits(); });
        // Two lists may show one dataset: cxGrid1 and cxGrid7 the scenarios, cxGrid2 and cxGrid3
        // the rectangular parcels, and likewise 8 and 12, 4 and 5, 13 and 15. Passing the dataset
        // instead of the list lets listMoved() treat both views of a pair alike.
        list->setMoved([this, q] { listMoved(q); });
    }
}

// Builds the scenario's own page as a head row over three columns: its values, its options with
// their tools, and the commands on whole scenarios. It also creates mScenarioBindings for the
// current scenario record, so it has to run before the methods that add controls of other pages to
// it.
void TfrmScenarios::createGeneralPage() {
    namespace S = sc::SCENARIOS;
    QWidget* page = tsGeneral;
    auto* body = new QWidget(page);
    // This local variable hides the bodyLayout() helper inside the method; the page isn't a
    // scrolled one, so the helper isn't needed here.
    auto* bodyLayout = new QVBoxLayout(body);
    pageLayout(page)->addWidget(body);
    // The code and the description share one row across the page, as on the parcel pages, so a
    // description shows whole however narrow the columns below are.
    QGridLayout* head = headGrid();
    // headGrid() gives margins of 0; the 4 at the left, top and right match those that rowsIn()
    // gives the values below, so the two line up.
    head->setContentsMargins(4, 4, 4, 0);
    bodyLayout->addLayout(head);
    auto* columns = new QHBoxLayout;
    bodyLayout->addLayout(columns, 1);
    dbSC_CODE = edit(body, QStringLiteral("dbSC_CODE"));
    dbSC_DESCR = edit(body, QStringLiteral("dbSC_DESCR"));
    addCodeRow(head, body, QStringLiteral("lblScenario"), QStringLiteral("Scenario Code"), dbSC_CODE,
               dbSC_DESCR, 3);

    // First of the three columns. With the factors 2, 2 and 1 given to addWidget() below, the
    // values and the options each get two fifths of the spare width and the commands one fifth.
    auto* data = new QWidget(body);
    Rows r = rowsIn(data);
    dbSC_ACTIVE_OPT = checkBox(data, QStringLiteral("dbSC_ACTIVE_OPT"), QStringLiteral("Active Scenario"));
    r.span(dbSC_ACTIVE_OPT);
    DBRGUnits =
        radioGroup(data, QStringLiteral("DBRGUnits"), QStringLiteral("Units"), bgUnits,
                   {{0, QStringLiteral("English Units (ft)")}, {1, QStringLiteral("Metric Units (m)")}});
    // A scenario's units are the project's, fixed when it is created.
    DBRGUnits->setEnabled(false);
    r.span(DBRGUnits);
    // The five dates are read-only in the control itself, and are bound with addDate() below so
    // that they follow the scenario.
    dbSC_DATE_CREATED = edit(data, QStringLiteral("dbSC_DATE_CREATED"), true);
    dbSC_DATE_MODIFIED_LAST = edit(data, QStringLiteral("dbSC_DATE_MODIFIED_LAST"), true);
    dbSC_DATE_CALC_FIN_LAST = edit(data, QStringLiteral("dbSC_DATE_CALC_FIN_LAST"), true);
    dbSC_DATE_CALC_DYN_LAST = edit(data, QStringLiteral("dbSC_DATE_CALC_DYN_LAST"), true);
    dbSC_DATE_CALC_CAL_LAST = edit(data, QStringLiteral("dbSC_DATE_CALC_CAL_LAST"), true);
    r.add(label(data, QStringLiteral("lblDateCreated"), QStringLiteral("Date Created")), dbSC_DATE_CREATED);
    r.add(label(data, QStringLiteral("lblDateModified"), QStringLiteral("Date Last Modified")),
          dbSC_DATE_MODIFIED_LAST);
    r.add(label(data, QStringLiteral("lblDateCalcFinal"), QStringLiteral("Date Last Calculated Final")),
          dbSC_DATE_CALC_FIN_LAST);
    r.add(label(data, QStringLiteral("lblDateCalcDynamic"), QStringLiteral("Date Last Calculated Dynamic")),
          dbSC_DATE_CALC_DYN_LAST);
    r.add(label(data, QStringLiteral("lblDateCalcCalib"), QStringLiteral("Date Last Calculated Calibration")),
          dbSC_DATE_CALC_CAL_LAST);
    grpAvgSurfaceElevation = new QGroupBox(QStringLiteral("Average Surface Elevation"), data);
    grpAvgSurfaceElevation->setObjectName(QStringLiteral("grpAvgSurfaceElevation"));
    {
        // A second Rows on the group box, with a counter of its own; the box then takes a single
        // row of r.
        Rows g = rowsIn(grpAvgSurfaceElevation);
        dbSC_SP_ELEVATION_AVG = edit(grpAvgSurfaceElevation, QStringLiteral("dbSC_SP_ELEVATION_AVG"), true);
        dbSC_GP_ELEVATION_AVG = edit(grpAvgSurfaceElevation, QStringLiteral("dbSC_GP_ELEVATION_AVG"), true);
        g.add(label(grpAvgSurfaceElevation, QStringLiteral("lblAvgScat"), QStringLiteral("Scattered Points")),
              dbSC_SP_ELEVATION_AVG);
        g.add(label(grpAvgSurfaceElevation, QStringLiteral("lblAvgGrid"), QStringLiteral("Gridded Points")),
              dbSC_GP_ELEVATION_AVG);
    }
    r.span(grpAvgSurfaceElevation);
    dbSC_COMMENT = memo(data, QStringLiteral("dbSC_COMMENT"));
    QLabel* lblComment = label(data, QStringLiteral("lblComment"), QStringLiteral("Comment"));
    r.add(lblComment, dbSC_COMMENT);
    // The comment box is several lines high, and a grid would centre the label beside it; this
    // keeps the label at its first line.
    r.grid->setAlignment(lblComment, Qt::AlignLeft | Qt::AlignTop);
    // Starts without text but holds its row, so a message set later appears below the comment
    // without moving the other controls.
    lblImport = label(data, QStringLiteral("lblImport"), QString());
    r.span(lblImport);
    columns->addWidget(data, 2);

    auto* options = new QWidget(body);
    auto* ol = new QVBoxLayout(options);
    // The ids are the values that ApplyOptionLayout() tests for SC_MINE_PLAN_OPT: 0 shows the
    // rectangular page of the mine plan and 1 the polygonal one. Changing an id here needs the
    // same change there.
    DBRadioGroup2 =
        radioGroup(options, QStringLiteral("DBRadioGroup2"), QStringLiteral("Extraction Parcels"), bgMinePlan,
                   {{0, QStringLiteral("Rectangular Parcels")}, {1, QStringLiteral("Polygonal Parcels")}});
    // ApplyOptionLayout() shows the pages of PageControl4 by these ids: 0 the grid, 1 the
    // scattered points, 2 both, with the grid then captioned as the surface topography.
    RGPredPoints =
        radioGroup(options, QStringLiteral("RGPredPoints"), QStringLiteral("Prediction Points"), bgPredPoints,
                   {{0, QStringLiteral("Gridded Prediction Points")},
                    {1, QStringLiteral("Scattered Prediction Points")},
                    {2, QStringLiteral("Scattered Prediction Points and Grid for Surface Effects")}});
    ol->addWidget(DBRadioGroup2);
    ol->addWidget(RGPredPoints);
    addButtons(options, ol,
               {{btnRotateForDynamic, "btnRotateForDynamic", "Rotate Scenario for Dynamic Analysis"},
                {btnAdjustDipping, "btnAdjustDipping", "Adjust Scenario for Dipping Seams"},
                {btnCalcAngleofDraw, "btnCalcAngleofDraw", "Calculate Angle of Draw"}});
    ol->addStretch();
    columns->addWidget(options, 2);

    // A group box without a title, used for its frame, which sets the commands on whole scenarios
    // apart from the options.
    auto* commands = new QGroupBox(body);
    commands->setObjectName(QStringLiteral("pnlScenarioCommands"));
    auto* cl = new QVBoxLayout(commands);
    addButtons(commands, cl,
               {{btnDelScenario, "btnDelScenario", "Delete Scenario"},
                {btnCopyScenario, "btnCopyScenario", "Clone Current Scenario"},
                {btnExportScenario, "btnExportScenario", "Export Scenario (ASCII)"},
                {btnImportScenario, "btnImportScenario", "Import Scenario (ASCII)"},
                {btnExportALLScenarios, "btnExportALLScenarios", "Export Multiple Scenarios (ASCII)"},
                {btnImportMULTScenarios, "btnImportMULTScenarios", "Import Multiple Scenarios (ASCII)"}});
    cl->addStretch();
    columns->addWidget(commands, 1);

    // Binds the controls to QSC, the one current scenario, not to the list QDD_Grid. The form owns
    // the bindings. They don't end with this method: the point distribution and the tools' inputs
    // join them from other pages, because these too are columns of the scenario.
    mScenarioBindings = new kelb::FieldBindings(QSC, this);
    kelb::FieldBindings& b = *mScenarioBindings;
    b.addText(dbSC_CODE, n(S::SC_CODE));
    b.addText(dbSC_DESCR, n(S::SC_DESCR));
    b.addCheck(dbSC_ACTIVE_OPT, n(S::SC_ACTIVE_OPT));
    // The group is disabled, yet it still has to be bound so that it shows the units of the
    // scenario.
    b.addChoice(bgUnits, n(S::SC_UNITS));
    b.addDate(dbSC_DATE_CREATED, n(S::SC_DATE_CREATED));
    b.addDate(dbSC_DATE_MODIFIED_LAST, n(S::SC_DATE_MODIFIED_LAST));
    b.addDate(dbSC_DATE_CALC_FIN_LAST, n(S::SC_DATE_CALC_FIN_LAST));
    b.addDate(dbSC_DATE_CALC_DYN_LAST, n(S::SC_DATE_CALC_DYN_LAST));
    b.addDate(dbSC_DATE_CALC_CAL_LAST, n(S::SC_DATE_CALC_CAL_LAST));
    b.addChoice(bgMinePlan, n(S::SC_MINE_PLAN_OPT));
    b.addChoice(bgPredPoints, n(S::SC_PRED_POINTS_OPT));
    b.addMemo(dbSC_COMMENT, n(S::SC_COMMENT));
    // The averages are the database's (CALC_AVERAGE_Elevation): shown, never typed.
    b.addDisplay(dbSC_SP_ELEVATION_AVG, n(S::SC_SP_ELEVATION_AVG), 2);
    b.addDisplay(dbSC_GP_ELEVATION_AVG, n(S::SC_GP_ELEVATION_AVG), 2);
}

// Builds both kinds of parcel page whatever the scenario uses. Which of the two tabs is seen is
// decided later by ApplyOptionLayout() from SC_MINE_PLAN_OPT, so a change of that option needs no
// new widgets.
void TfrmScenarios::createMinePlanPage() {
    PageControl2 = addPageControl(tsMinePlan, QStringLiteral("PageControl2"),
                                  {{tabRect, "tabRect", "Rectangular"}, {tabPoly, "tabPoly", "Polygonal"}});
    pageLayout(tsMinePlan)->addWidget(PageControl2);
    createRectPage();
    createPolyPage();
}

void TfrmScenarios::createRectPage() {
    namespace R = sc::RECT_PANELS;
    // The list runs on QRP_Grid, the parcels of the scenario, while the definition page edits QRP,
    // the single current parcel. The summary page shows QRP_Grid a second time.
    const ListSide side =
        listSide(tabRect, pageLayout(tabRect),
                 {.dataset = QRP_Grid,
                  .viewName = "cxGrid2_QRP_Grid",
                  .columns = {text(R::RP_CODE, "Parcel Code"), text(R::RP_DESCR, "Description")},
                  .countName = "lblCountRP",
                  .activeField = R::RP_ACTIVE_OPT,
                  .keepColumnsWhole = true},
                 cxGrid2_QRP_Grid, lblCountRP,
                 {{btnNewRectPanel, "btnNewRectPanel", "Add Parcel"},
                  {btnExportRectPanels, "btnExportRectPanels", "Export Rectangular"},
                  {btnDelRectPanel, "btnDelRectPanel", "Delete Parcel"},
                  {btnDelAllRectPanels, "btnDelAllRectPanels", "Delete ALL Parcels"}});
    cxGrid2 = side.list;

    PageControl3 = recordPages(
        side, QStringLiteral("PageControl3"),
        {{tsRectDefinition, "tsRectDefinition", "Definition"}, {tsRectSummary, "tsRectSummary", "Summary"}});
    // The definition page creates the controls that createRectBindings() ties to their columns, so
    // the bindings come last; earlier they would be given unset pointers.
    createRectDefinitionPage();
    createRectSummaryPage();
    createRectBindings();
}

void TfrmScenarios::createRectDefinitionPage() {
    // --- Definition: the parcel's code and description across the page; below them its own values
    // and edge-effect mode in one column, its boundaries, edge offsets and ribs in the other, each
    // column as tall as its own controls; the dynamic analysis below both. The columns share the
    // room a wider window gives, so their edits grow with it.
    QWidget* def = scrolledPage(tsRectDefinition);
    // The rows of this grid are shared out over three methods: 0 the navigator, 1 the head row
    // from addParcelHead(), 2 the two columns of values, and 3 and 4 the dynamic check and its
    // groups from createRectDynamicRows(). A new row has to be fitted in at each of these places.
    auto* dl = new QGridLayout;
    bodyLayout(def)->addLayout(dl);
    // Takes the spare height below the grid, so the rows stay together at the top of a tall
    // window.
    bodyLayout(def)->addStretch(1);
    navQRP = editNavigator(QRP, QStringLiteral("navQRP"), def);
    dl->addWidget(navQRP, 0, 0, 1, 2, Qt::AlignLeft);

    auto* general = new QWidget(def);
    // The Rows returned has its first two rows in use by the active and pillar checks, so
    // thickness lands in row 2, elevation in row 3 and the subsidence factor in row 4.
    Rows g = addParcelHead(dl, 1, general, "RP_", "lblRect",
                           {dbRP_CODE, dbRP_DESCR, dbRP_ACTIVE_OPT, dbRP_PARCEL_OPT});
    lblRectThickness =
        label(general, QStringLiteral("lblRectThickness"), QStringLiteral("Extraction Thickness"));
    dbRP_EXTR_THICKNESS = edit(general, QStringLiteral("dbRP_EXTR_THICKNESS"));
    g.add(lblRectThickness, dbRP_EXTR_THICKNESS);
    lblRectElevation =
        label(general, QStringLiteral("lblRectElevation"), QStringLiteral("Average Parcel Elevation"));
    dbRP_ELEVATION = edit(general, QStringLiteral("dbRP_ELEVATION"));
    g.add(lblRectElevation, dbRP_ELEVATION);
    // No "All" buttons are passed, so the third column of these rows stays empty, unlike on the
    // polygonal page.
    addParcelFactorRows(g, general, "RP_", "lblRect",
                        {dbRP_SUBS_FACTOR, dbRP_SUBS_FACTOR_AUTO_CALC, dbRP_SUBS_FACTOR_OPT,
                         dbRP_PERCENT_HARDROCK, dbRP_SUBS_FACTOR_PANEL_OPT, dbRP_TANB, dbRP_BS_STRAIN,
                         dbRP_SLOPE_COEFF});
    auto* left = new QVBoxLayout;
    dl->addLayout(left, 2, 0);
    left->addWidget(general);

    // Sets grpRectBoundaries, which is added to the right column just below; the call can't be
    // moved after that line.
    createRectBoundariesGroup(def);
    auto* right = new QVBoxLayout;
    dl->addLayout(right, 2, 1);
    right->addWidget(grpRectBoundaries);

    // The edge-effect mode below the parcel's values, the ribs' conditions below the boundaries.
    DBRGEdgeEffect = radioGroup(def, QStringLiteral("DBRGEdgeEffect"), QStringLiteral("Edge Effect Mode"),
                                bgRectEdgeEffect,
                                {{0, QStringLiteral("No Edge Effect")},
                                 {1, QStringLiteral("Auto Calculation")},
                                 {2, QStringLiteral("Manual Input")},
                                 {3, QStringLiteral("Average on All Sides")}});
    // The ids 0 to 3 of this group are the modes that ApplyOptionLayout() reads from
    // RP_EDGE_EFFECT_OPT: 1 shows the automatic offsets and the ribs, 2 the manual offsets, 3 the
    // average. The polygonal page numbers its modes differently, so the two groups can't share
    // their items.
    left->addWidget(DBRGEdgeEffect);
    left->addStretch(1);
    auto* edges = new QWidget(def);
    auto* el = new QGridLayout(edges);
    el->setContentsMargins(0, 0, 0, 0);
    // One set of choices for the four ribs, 0 for rigid and 1 for yielding, each group storing
    // into a column of its own. The last argument sets the buttons side by side, which keeps the
    // two by two arrangement low.
    const std::vector<std::pair<int, QString>> rib{{0, QStringLiteral("Rigid")},
                                                   {1, QStringLiteral("Yielding")}};
    DBRGWestRib = radioGroup(edges, QStringLiteral("DBRGWestRib"), QStringLiteral("Condition of West Rib"),
                             bgWestRib, rib, true);
    DBRGEastRib = radioGroup(edges, QStringLiteral("DBRGEastRib"), QStringLiteral("Condition of East Rib"),
                             bgEastRib, rib, true);
    DBRGSouthRib = radioGroup(edges, QStringLiteral("DBRGSouthRib"), QStringLiteral("Condition of South Rib"),
                              bgSouthRib, rib, true);
    DBRGNorthRib = radioGroup(edges, QStringLiteral("DBRGNorthRib"), QStringLiteral("Condition of North Rib"),
                              bgNorthRib, rib, true);
    el->addWidget(DBRGWestRib, 0, 0);
    el->addWidget(DBRGEastRib, 0, 1);
    el->addWidget(DBRGSouthRib, 1, 0);
    el->addWidget(DBRGNorthRib, 1, 1);
    // Here 0 is the average and 1 the conservative estimate. DBRGToolsEdgeEst on the Tools page
    // has them the other way round, so a value of one column must not be copied to the other as it
    // is.
    DBRGEdgeEstimate = radioGroup(
        edges, QStringLiteral("DBRGEdgeEstimate"), QStringLiteral("Edge Effect Estimate"), bgEdgeEstimate,
        {{0, QStringLiteral("Average")}, {1, QStringLiteral("Conservative")}}, true);
    // Lies under the four ribs across both columns, as it goes with them: ApplyOptionLayout()
    // shows these five groups together, for mode 1.
    el->addWidget(DBRGEdgeEstimate, 2, 0, 1, 2);
    right->addWidget(edges);
    right->addStretch(1);

    // Passes both def, as the parent of the new controls, and dl, whose rows 3 and 4 the method
    // fills.
    createRectDynamicRows(def, dl);
    // The boundaries hold two edits a row to the parcel's one: twice the width keeps the edits of
    // both columns alike as the window grows.
    dl->setColumnStretch(0, 1);
    dl->setColumnStretch(1, 2);
}

// Makes the group and leaves it in grpRectBoundaries without placing it;
// createRectDefinitionPage() puts it in the right column.
void TfrmScenarios::createRectBoundariesGroup(QWidget* def) {
    // Boundaries and edge effect: an offset's manual and automatic edits share one place, as only
    // one of them shows for an edge-effect mode.
    grpRectBoundaries = new QGroupBox(QStringLiteral("Parcel Boundaries and Edge Effect Offset"), def);
    grpRectBoundaries->setObjectName(QStringLiteral("grpRectBoundaries"));
    {
        auto* bl = new QGridLayout(grpRectBoundaries);
        // One row of the group: five references to the form's pointers and the name of the side
        // from which the loop derives the object names and the captions.
        struct Side {
            QLabel*& boundaryLabel;
            QLineEdit*& boundary;
            QLabel*& edgeLabel;
            QLineEdit*& manual;
            QLineEdit*& automatic;
            const char* name;
        };
        // The order of the entries is the order of the rows and of the tab key. In each entry the
        // five pointers must belong to the side named last, because createRectBindings() binds
        // them by pointer and not by object name.
        Side sides[] = {
            {lblWestBoundary, dbRP_WEST_BOUNDARY, lblWestEdge, dbRP_WEST_BOUNDARY_EDGE,
             dbRP_WEST_BOUNDARY_EDGE_AUTO, "West"},
            {lblEastBoundary, dbRP_EAST_BOUNDARY, lblEastEdge, dbRP_EAST_BOUNDARY_EDGE,
             dbRP_EAST_BOUNDARY_EDGE_AUTO, "East"},
            {lblSouthBoundary, dbRP_SOUTH_BOUNDARY, lblSouthEdge, dbRP_SOUTH_BOUNDARY_EDGE,
             dbRP_SOUTH_BOUNDARY_EDGE_AUTO, "South"},
            {lblNorthBoundary, dbRP_NORTH_BOUNDARY, lblNorthEdge, dbRP_NORTH_BOUNDARY_EDGE,
             dbRP_NORTH_BOUNDARY_EDGE_AUTO, "North"},
        };
        int i = 0;
        for (Side& s : sides) {
            // For "West", upper is "WEST", which gives the label lblWestBoundary with the caption
            // "West Boundary", and the edits dbRP_WEST_BOUNDARY, dbRP_WEST_BOUNDARY_EDGE and
            // dbRP_WEST_BOUNDARY_EDGE_AUTO.
            const QString side = QString::fromLatin1(s.name);
            const QString upper = side.toUpper();
            s.boundaryLabel = label(grpRectBoundaries, QStringLiteral("lbl%1Boundary").arg(side),
                                    QStringLiteral("%1 Boundary").arg(side));
            s.boundary = edit(grpRectBoundaries, QStringLiteral("dbRP_%1_BOUNDARY").arg(upper));
            s.edgeLabel = label(grpRectBoundaries, QStringLiteral("lbl%1Edge").arg(side),
                                QStringLiteral("%1 Bound Edge Offset").arg(side));
            s.manual = edit(grpRectBoundaries, QStringLiteral("dbRP_%1_BOUNDARY_EDGE").arg(upper));
            s.automatic =
                edit(grpRectBoundaries, QStringLiteral("dbRP_%1_BOUNDARY_EDGE_AUTO").arg(upper), true);
            bl->addWidget(s.boundaryLabel, i, 0);
            bl->addWidget(s.boundary, i, 1);
            bl->addWidget(s.edgeLabel, i, 2);
            // Both offsets go into cell (i, 3), which a grid layout allows. They would lie on top
            // of each other if shown together; ApplyOptionLayout() shows the manual one for modes
            // 2 and 3 and the automatic one for mode 1, and hides both for mode 0.
            bl->addWidget(s.manual, i, 3);
            bl->addWidget(s.automatic, i, 3);
            ++i;
        }
        // The loop has left i at 4, so the average takes row 4 and the panel depth row 5.
        lblAvgEdgeEffect =
            label(grpRectBoundaries, QStringLiteral("lblAvgEdgeEffect"), QStringLiteral("Avg Edge Effect"));
        // Bound to RP_EDGE_EFFECT_AVERAGE and visible in mode 3, when ApplyOptionLayout() copies
        // its text into the four manual edits. The object name doesn't follow the "db" and field
        // pattern of its neighbours.
        DBEdit33 = edit(grpRectBoundaries, QStringLiteral("DBEdit33"));
        // The two averages' labels reach left over the boundaries' columns, beside their edits.
        bl->addWidget(lblAvgEdgeEffect, i, 0, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
        bl->addWidget(DBEdit33, i, 3);
        ++i;
        lblRectAvgDepth = label(grpRectBoundaries, QStringLiteral("lblRectAvgDepth"),
                                QStringLiteral("Avg Panel Depth for Edge Effect"));
        // Read-only: the user sees the depth that belongs to the edge effect but can't type it
        // here.
        dbRP_AVERAGE_DEPTH = edit(grpRectBoundaries, QStringLiteral("dbRP_AVERAGE_DEPTH"), true);
        bl->addWidget(lblRectAvgDepth, i, 0, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
        bl->addWidget(dbRP_AVERAGE_DEPTH, i, 3);
    }
}

// Fills rows 3 and 4 of the definition page's grid. The check stays visible, while the two groups
// and the advance direction are shown by ApplyOptionLayout() when RP_DYNAMIC_OPT is 1 and hidden
// when it is 0.
void TfrmScenarios::createRectDynamicRows(QWidget* def, QGridLayout* dl) {
    // Dynamic analysis
    dbRP_DYNAMIC_OPT =
        checkBox(def, QStringLiteral("dbRP_DYNAMIC_OPT"), QStringLiteral("Enable for Dynamic Analysis"));
    dl->addWidget(dbRP_DYNAMIC_OPT, 3, 0, 1, 2);
    // The two groups of values share the row's room; the advance direction keeps its width.
    auto* dynamic = new QHBoxLayout;
    dynamic->setContentsMargins(0, 0, 0, 0);
    dl->addLayout(dynamic, 4, 0, 1, 2);
    grpDynamicParameters = new QGroupBox(QStringLiteral("Dynamic Analysis Parameters"), def);
    grpDynamicParameters->setObjectName(QStringLiteral("grpDynamicParameters"));
    {
        Rows p = rowsIn(grpDynamicParameters);
        lblMiningRate =
            label(grpDynamicParameters, QStringLiteral("lblMiningRate"), QStringLiteral("Mining Rate"));
        dbRP_DYNAMIC_RATE = edit(grpDynamicParameters, QStringLiteral("dbRP_DYNAMIC_RATE"));
        p.add(lblMiningRate, dbRP_DYNAMIC_RATE);
        dbRP_DYNAMIC_TIME_FACTOR = edit(grpDynamicParameters, QStringLiteral("dbRP_DYNAMIC_TIME_FACTOR"));
        p.add(label(grpDynamicParameters, QStringLiteral("lblTimeFactor"), QStringLiteral("Time Factor")),
              dbRP_DYNAMIC_TIME_FACTOR);
        // p.row is the first unused row, 2 here. Its stretch takes up the height by which the
        // options group with its three rows is taller, so the two rows above stay at the top.
        p.grid->setRowStretch(p.row, 1);
    }
    dynamic->addWidget(grpDynamicParameters, 1);
    grpDynamicOptions = new QGroupBox(QStringLiteral("Dynamic Analysis Options"), def);
    grpDynamicOptions->setObjectName(QStringLiteral("grpDynamicOptions"));
    {
        Rows p = rowsIn(grpDynamicOptions);
        // The label is kept in a member because its caption gets the length unit; the label for
        // the number of steps, a plain count, is not.
        lblStartingFace = label(grpDynamicOptions, QStringLiteral("lblStartingFace"),
                                QStringLiteral("Starting Face Coordinate"));
        dbRP_DYNAMIC_FACE_START_LOC = edit(grpDynamicOptions, QStringLiteral("dbRP_DYNAMIC_FACE_START_LOC"));
        p.add(lblStartingFace, dbRP_DYNAMIC_FACE_START_LOC);
        lblStepIncrement =
            label(grpDynamicOptions, QStringLiteral("lblStepIncrement"), QStringLiteral("Step Increment"));
        dbRP_DYNAMIC_INCREMENT = edit(grpDynamicOptions, QStringLiteral("dbRP_DYNAMIC_INCREMENT"));
        p.add(lblStepIncrement, dbRP_DYNAMIC_INCREMENT);
        dbRP_DYNAMIC_STEPS = edit(grpDynamicOptions, QStringLiteral("dbRP_DYNAMIC_STEPS"));
        p.add(label(grpDynamicOptions, QStringLiteral("lblSteps"), QStringLiteral("Number of Steps")),
              dbRP_DYNAMIC_STEPS);
    }
    dynamic->addWidget(grpDynamicOptions, 1);
    // The ids run west, east, south, north, in the order of the boundaries above, and are what
    // RP_DYNAMIC_ADV_DIRECTION stores.
    DBRGAdvDirection = radioGroup(def, QStringLiteral("DBRGAdvDirection"),
                                  QStringLiteral("Advance Direction "), bgAdvDirection,
                                  {{0, QStringLiteral("West Boundary")},
                                   {1, QStringLiteral("East Boundary")},
                                   {2, QStringLiteral("South Boundary")},
                                   {3, QStringLiteral("North Boundary")}});
    // Added without a stretch factor, so the extra width goes to the two groups before it, which
    // have 1 each.
    dynamic->addWidget(DBRGAdvDirection);
}

void TfrmScenarios::createRectSummaryPage() {
    namespace R = sc::RECT_PANELS;
    // A second view of QRP_Grid, the dataset of cxGrid2, with more of its columns: a move in
    // either list moves the same dataset. The columns are read-only, as values are edited on the
    // definition page through QRP. The edge effect column shows the bare mode, 0 to 3.
    cxGrid3 = countedList(
        tsRectSummary,
        {.dataset = QRP_Grid,
         .viewName = "cxGrid3_QRP_grid",
         .columns = {text(R::RP_CODE, "Parcel Code"), text(R::RP_DESCR, "Description"),
                     check(R::RP_ACTIVE_OPT, "Active"), check(R::RP_PARCEL_OPT, "Pillar"),
                     number(R::RP_WEST_BOUNDARY, "West", 2), number(R::RP_EAST_BOUNDARY, "East", 2),
                     number(R::RP_SOUTH_BOUNDARY, "South", 2), number(R::RP_NORTH_BOUNDARY, "North", 2),
                     number(R::RP_ELEVATION, "Elevation", 2), number(R::RP_EXTR_THICKNESS, "Thickness", 2),
                     number(R::RP_SUBS_FACTOR, "Subs. Factor", 2), number(R::RP_TANB, "Tan B", 3),
                     number(R::RP_BS_STRAIN, "Strain Factor", 3),
                     number(R::RP_SLOPE_COEFF, "Slope Coeff.", 2),
                     number(R::RP_EDGE_EFFECT_OPT, "Edge Effect Mode", 0),
                     check(R::RP_DYNAMIC_OPT, "Dynamic")},
         .countName = "lblCountRP2",
         .activeField = R::RP_ACTIVE_OPT,
         .flagColumns = {R::RP_ACTIVE_OPT},
         .pillarColumn = R::RP_PARCEL_OPT},
        cxGrid3_QRP_grid, lblCountRP2);
    pageLayout(tsRectSummary)->addWidget(cxGrid3);
}

// Ties the controls of the definition page to QRP. The last argument of addNumber() is the number
// of decimals: 2 for most values, 3 for the tangent and the strain factor, 4 for the time factor.
// One more control joins later: createOtherPages() adds the check for plotting the advancing
// steps.
void TfrmScenarios::createRectBindings() {
    namespace R = sc::RECT_PANELS;
    mRectBindings = new kelb::FieldBindings(QRP, this);
    kelb::FieldBindings& b = *mRectBindings;
    b.addText(dbRP_CODE, n(R::RP_CODE));
    b.addText(dbRP_DESCR, n(R::RP_DESCR));
    b.addCheck(dbRP_ACTIVE_OPT, n(R::RP_ACTIVE_OPT));
    b.addCheck(dbRP_PARCEL_OPT, n(R::RP_PARCEL_OPT));
    b.addNumber(dbRP_EXTR_THICKNESS, n(R::RP_EXTR_THICKNESS), 2);
    b.addNumber(dbRP_ELEVATION, n(R::RP_ELEVATION), 2);
    b.addNumber(dbRP_SUBS_FACTOR, n(R::RP_SUBS_FACTOR), 2);
    b.addNumber(dbRP_SUBS_FACTOR_AUTO_CALC, n(R::RP_SUBS_FACTOR_AUTO_CALC), 2);
    b.addCheck(dbRP_SUBS_FACTOR_OPT, n(R::RP_SUBS_FACTOR_OPT));
    b.addNumber(dbRP_PERCENT_HARDROCK, n(R::RP_PERCENT_HARDROCK), 2);
    b.addCheck(dbRP_SUBS_FACTOR_PANEL_OPT, n(R::RP_SUBS_FACTOR_PANEL_OPT));
    b.addNumber(dbRP_TANB, n(R::RP_TANB), 3);
    b.addNumber(dbRP_BS_STRAIN, n(R::RP_BS_STRAIN), 3);
    b.addNumber(dbRP_SLOPE_COEFF, n(R::RP_SLOPE_COEFF), 2);
    b.addNumber(dbRP_WEST_BOUNDARY, n(R::RP_WEST_BOUNDARY), 2);
    b.addNumber(dbRP_EAST_BOUNDARY, n(R::RP_EAST_BOUNDARY), 2);
    b.addNumber(dbRP_SOUTH_BOUNDARY, n(R::RP_SOUTH_BOUNDARY), 2);
    b.addNumber(dbRP_NORTH_BOUNDARY, n(R::RP_NORTH_BOUNDARY), 2);
    b.addNumber(dbRP_WEST_BOUNDARY_EDGE, n(R::RP_WEST_BOUNDARY_EDGE), 2);
    b.addNumber(dbRP_EAST_BOUNDARY_EDGE, n(R::RP_EAST_BOUNDARY_EDGE), 2);
    b.addNumber(dbRP_SOUTH_BOUNDARY_EDGE, n(R::RP_SOUTH_BOUNDARY_EDGE), 2);
    b.addNumber(dbRP_NORTH_BOUNDARY_EDGE, n(R::RP_NORTH_BOUNDARY_EDGE), 2);
    // The automatic offsets are bound like the manual ones although their edits are read-only, so
    // that they show the values stored with the parcel.
    b.addNumber(dbRP_WEST_BOUNDARY_EDGE_AUTO, n(R::RP_WEST_BOUNDARY_EDGE_AUTO), 2);
    b.addNumber(dbRP_EAST_BOUNDARY_EDGE_AUTO, n(R::RP_EAST_BOUNDARY_EDGE_AUTO), 2);
    b.addNumber(dbRP_SOUTH_BOUNDARY_EDGE_AUTO, n(R::RP_SOUTH_BOUNDARY_EDGE_AUTO), 2);
    b.addNumber(dbRP_NORTH_BOUNDARY_EDGE_AUTO, n(R::RP_NORTH_BOUNDARY_EDGE_AUTO), 2);
    // The edit whose text mode 3 repeats on the four sides; the column keeps the average itself.
    b.addNumber(DBEdit33, n(R::RP_EDGE_EFFECT_AVERAGE), 2);
    b.addNumber(dbRP_AVERAGE_DEPTH, n(R::RP_AVERAGE_DEPTH), 2);
    // The choices take the button groups and not the boxes around them, because the ids of the
    // buttons are the stored values.
    b.addChoice(bgRectEdgeEffect, n(R::RP_EDGE_EFFECT_OPT));
    b.addChoice(bgWestRib, n(R::RP_WEST_BOUND_YIELD_OPT));
    b.addChoice(bgEastRib, n(R::RP_EAST_BOUND_YIELD_OPT));
    b.addChoice(bgSouthRib, n(R::RP_SOUTH_BOUND_YIELD_OPT));
    b.addChoice(bgNorthRib, n(R::RP_NORTH_BOUND_YIELD_OPT));
    b.addChoice(bgEdgeEstimate, n(R::RP_EDGE_EFFECT_ESTIM_OPT));
    b.addCheck(dbRP_DYNAMIC_OPT, n(R::RP_DYNAMIC_OPT));
    b.addNumber(dbRP_DYNAMIC_RATE, n(R::RP_DYNAMIC_RATE), 2);
    b.addNumber(dbRP_DYNAMIC_TIME_FACTOR, n(R::RP_DYNAMIC_TIME_FACTOR), 4);
    b.addNumber(dbRP_DYNAMIC_INCREMENT, n(R::RP_DYNAMIC_INCREMENT), 2);
    b.addInteger(dbRP_DYNAMIC_STEPS, n(R::RP_DYNAMIC_STEPS));
    b.addNumber(dbRP_DYNAMIC_FACE_START_LOC, n(R::RP_DYNAMIC_FACE_START_LOC), 2);
    b.addChoice(bgAdvDirection, n(R::RP_DYNAMIC_ADV_DIRECTION));
}

void TfrmScenarios::createPolyPage() {
    namespace P = sc::POLY_PANELS;
    namespace V = sc::POLY_PANEL_POINTS;
    // The same arrangement as the rectangular page: the list runs on QPP_Grid, and the controls on
    // the right edit the current parcel through QPP. The vertices come from a third dataset, QPPD.
    const ListSide side =
        listSide(tabPoly, pageLayout(tabPoly),
                 {.dataset = QPP_Grid,
                  .viewName = "cxGrid8_QPP_Grid",
                  .columns = {text(P::PP_CODE, "Parcel Code"), text(P::PP_DESCR, "Description")},
                  .countName = "lblCountPP",
                  .activeField = P::PP_ACTIVE_OPT,
                  .keepColumnsWhole = true},
                 cxGrid8_QPP_Grid, lblCountPP,
                 {{btnNewPolyPanel, "btnNewPolyPanel", "Add Parcel"},
                  {btnExportPolyPanels, "btnExportPolyPanels", "Export Polygonal"},
                  {btnDelPolyPanel, "btnDelPolyPanel", "Delete Parcel"},
                  {btnDelAllPolyPanels, "btnDelAllPolyPanels", "Delete ALL Parcels"}});
    cxGrid8 = side.list;

    PageControl5 = recordPages(side, QStringLiteral("PageControl5"),
                               {{tsPolyDefinition, "tsPolyDefinition", "Definition"},
                                {tsPolySummary, "tsPolySummary", "Summary"},
                                {tsPolyProgress, "tsPolyProgress", "Progress Log"}});

    // A polygon needs its vertices as well as its values, so the definition tab holds a second set
    // of tabs for the two.
    PageControl11 = addPageControl(
        tsPolyDefinition, QStringLiteral("PageControl11"),
        {{tsPolyParcel, "tsPolyParcel", "Parcel"}, {tsPolyVertices, "tsPolyVertices", "Vertices"}});
    pageLayout(tsPolyDefinition)->addWidget(PageControl11);

    // --- Parcel: its code and description across the page; its values on the left, its edge
    // effect and the checks of its outline on the right. The two columns share the room a wider
    // window gives, so their edits grow with it.
    QWidget* parcel = scrolledPage(tsPolyParcel);
    // The navigator stands in the body's layout above the grid, unlike on the rectangular page,
    // where it takes row 0 of the grid; so the head row is row 0 here.
    navQPP = editNavigator(QPP, QStringLiteral("navQPP"), parcel);
    bodyLayout(parcel)->addWidget(navQPP, 0, Qt::AlignLeft);
    auto* data = new QWidget(parcel);
    bodyLayout(parcel)->addWidget(data);
    bodyLayout(parcel)->addStretch(1);
    auto* dl = new QGridLayout(data);
    dl->setContentsMargins(4, 4, 4, 4);
    auto* values = new QWidget(data);
    // The parent of values is data, which carries the grid dl, as addParcelHead() requires. The
    // checks take rows 0 and 1 of the values, and the elevation follows in row 2.
    Rows r = addParcelHead(dl, 0, values, "PP_", "lblPoly",
                           {dbPP_CODE, dbPP_DESCR, dbPP_ACTIVE_OPT, dbPP_PARCEL_OPT});
    lblPolyElevation =
        label(values, QStringLiteral("lblPolyElevation"), QStringLiteral("Average Parcel Elevation"));
    dbPP_ELEVATION = edit(values, QStringLiteral("dbPP_ELEVATION"));
    btnCalcAvgParcElev =
        button(values, QStringLiteral("btnCalcAvgParcElev"), QStringLiteral("Calculate Avg Elev."));
    // The button goes into the third column of the rows, where the "All" buttons stand further
    // down.
    r.add(lblPolyElevation, dbPP_ELEVATION, btnCalcAvgParcElev);
    dbPP_ELEVATION_AVG_OPT =
        checkBox(values, QStringLiteral("dbPP_ELEVATION_AVG_OPT"), QStringLiteral("Use Average Elevation"));
    r.span(dbPP_ELEVATION_AVG_OPT);
    lblPolyThickness =
        label(values, QStringLiteral("lblPolyThickness"), QStringLiteral("Extraction Thickness"));
    dbPP_EXTR_THICKNESS = edit(values, QStringLiteral("dbPP_EXTR_THICKNESS"));
    r.add(lblPolyThickness, dbPP_EXTR_THICKNESS);
    // Local to this method, and passed on by address; that is enough, because
    // addParcelFactorRows() uses it during the call and stores the new buttons in the form's
    // members.
    const ParcelAllButtons all{
        {btnPPSFAll, "btnPPSFAll"}, {btnPPTanBAll, "btnPPTanBAll"}, {btnPPBsAll, "btnPPBsAll"}};
    addParcelFactorRows(r, values, "PP_", "lblPoly",
                        {dbPP_SUBS_FACTOR, dbPP_SUBS_FACTOR_AUTO_CALC, dbPP_SUBS_FACTOR_OPT,
                         dbPP_PERCENT_HARDROCK, dbPP_SUBS_FACTOR_PANEL_OPT, dbPP_TANB, dbPP_BS_STRAIN,
                         dbPP_SLOPE_COEFF},
                        &all);
    // After the five rows before it and the seven factor rows, r.row is 12, an empty row. It
    // absorbs the spare height when the column on the right is the taller one.
    r.grid->setRowStretch(r.row, 1);
    dl->addWidget(values, 1, 0);

    auto* edges = new QWidget(data);
    Rows e = rowsIn(edges);
    e.grid->setContentsMargins(0, 0, 0, 0);
    // The modes are numbered differently from the rectangular parcel's: 1 applies the average here
    // and stands for automatic calculation there, while 2 is manual input in both. Code that
    // handles both kinds of parcel has to keep the two columns apart.
    DBRGPolyEdgeEffect = radioGroup(edges, QStringLiteral("DBRGPolyEdgeEffect"),
                                    QStringLiteral("Edge Effect Mode"), bgPolyEdgeEffect,
                                    {{0, QStringLiteral("No Edge Effect")},
                                     {1, QStringLiteral("Apply Average on All Sides")},
                                     {2, QStringLiteral("Manual Input")}});
    e.span(DBRGPolyEdgeEffect);
    lblPolyAvgOffset = label(edges, QStringLiteral("lblPolyAvgOffset"), QStringLiteral("Avg Effect Offset"));
    dbPP_EDGE_EFFECT_AVERAGE = edit(edges, QStringLiteral("dbPP_EDGE_EFFECT_AVERAGE"));
    // An "All" button as on the factor rows, but for the offset, which isn't one of the rows
    // addParcelFactorRows() makes; so it is created by hand.
    btnPPeeoAll = button(edges, QStringLiteral("btnPPeeoAll"), QStringLiteral("All"));
    e.add(lblPolyAvgOffset, dbPP_EDGE_EFFECT_AVERAGE, btnPPeeoAll);
    // Puts the three buttons into one widget, so that they take a single row across the grid and
    // don't widen its columns one by one.
    auto* checks = new QWidget(edges);
    auto* chl = new QHBoxLayout(checks);
    chl->setContentsMargins(0, 0, 0, 0);
    addButtons(checks, chl,
               {{btnCheckParcel, "btnCheckParcel", "Check Parcel"},
                {btnCalculateEdgeEffect, "btnCalculateEdgeEffect", "Calculate Edge Effect"},
                {btnRotateParcel, "btnRotateParcel", "Rotate Parcel Points"}});
    chl->addStretch(1);
    btnRotateParcel->setToolTip(QStringLiteral("This process will rotate points CCW"));
    e.span(checks);
    e.grid->setRowStretch(e.row, 1);
    dl->addWidget(edges, 1, 1);
    dl->setColumnStretch(0, 1);
    dl->setColumnStretch(1, 1);

    // --- Vertices
    navQPPD = editNavigator(QPPD, QStringLiteral("navQPPD"), tsPolyVertices);
    pageLayout(tsPolyVertices)->addWidget(navQPPD);
    // The coordinates are typed straight into this list, which is why it has a navigator of its
    // own over QPPD. The order and the two edge columns are read-only. The rows come sorted by
    // order and then id, the sequence in which the outline is drawn up.
    cxGrid9 = new kelb::DataSetList(QPPD, QStringLiteral("cxGrid9_QPPD"), tsPolyVertices);
    cxGrid9_QPPD = cxGrid9->view();
    cxGrid9->setColumns({number(V::PPP_ORDER, "Order", 0), number(V::PPP_X, "X", 2, true),
                         number(V::PPP_Y, "Y", 2, true), number(V::PPP_Z, "Z", 2, true),
                         number(V::PPP_X_EDGE, "X Edge", 2), number(V::PPP_Y_EDGE, "Y Edge", 2)});
    // Reads the complete outline when the list opens, not just the rows in view.
    cxGrid9->setGridMode(false);
    pageLayout(tsPolyVertices)->addWidget(cxGrid9, 1);
    QHBoxLayout* vertexCommands =
        buttonRow(tsPolyVertices, {{btnNewPolyPoint, "btnNewPolyPoint", "Add Vertex"},
                                   {btnDeleteAllPoints, "btnDeleteAllPoints", "Delete All Vertices"},
                                   {btnImportPolyPoints, "btnImportPolyPoints", "Import"},
                                   {btnExportPolyPoints, "btnExportPolyPoints", "Export"}});
    pageLayout(tsPolyVertices)->addLayout(vertexCommands);

    // --- Summary
    cxGrid12 = countedList(
        tsPolySummary,
        {.dataset = QPP_Grid,
         .viewName = "cxGrid12_QPP_Grid",
         .columns = {text(P::PP_CODE, "Parcel Code"), text(P::PP_DESCR, "Description"),
                     check(P::PP_ACTIVE_OPT, "Active"), check(P::PP_PARCEL_OPT, "Pillar"),
                     number(P::PP_ELEVATION, "Elevation", 2), number(P::PP_EXTR_THICKNESS, "Thickness", 2),
                     number(P::PP_SUBS_FACTOR, "Subs. Factor", 2), number(P::PP_TANB, "Tan B", 3),
                     number(P::PP_BS_STRAIN, "Strain Factor", 3),
                     number(P::PP_SLOPE_COEFF, "Slope Coeff.", 2),
                     number(P::PP_EDGE_EFFECT_OPT, "Edge Effect Mode", 0),
                     number(P::PP_EDGE_EFFECT_AVERAGE, "Avg Edge Effect", 2)},
         .countName = "lblCountPP2",
         .activeField = P::PP_ACTIVE_OPT,
         .flagColumns = {P::PP_ACTIVE_OPT},
         .pillarColumn = P::PP_PARCEL_OPT,
         .multiSelect = true},
        cxGrid12_QPP_Grid, lblCountPP2);
    // The summary shows QPP_Grid again, so its current row is also that of the list on the left.
    // It allows a selection of several parcels, which the list on the left doesn't.
    pageLayout(tsPolySummary)->addWidget(cxGrid12, 1);
    QHBoxLayout* parcelCommands =
        buttonRow(tsPolySummary, {{btnToggleActivePP, "btnToggleActivePP", "Toggle Active"},
                                  {btnCalcAvgElevAll, "btnCalcAvgElevAll", "Calc Avg Elev All Parcels"},
                                  {btnCheckAllParcels, "btnCheckAllParcels", "Check All Parcels"}});
    pageLayout(tsPolySummary)->addLayout(parcelCommands);

    // --- Progress Log
    memProgressPoly = memo(tsPolyProgress, QStringLiteral("memProgressPoly"));
    // The log is written by the program; the user can select and copy its text but not change it.
    memProgressPoly->setReadOnly(true);
    pageLayout(tsPolyProgress)->addWidget(memProgressPoly, 1);
    auto* pb = new QHBoxLayout;
    btnLog = button(tsPolyProgress, QStringLiteral("btnLog"), QStringLiteral("Clear Log"));
    chkdebug = checkBox(tsPolyProgress, QStringLiteral("chkdebug"),
                        QStringLiteral("Detail Edge Effect Calculations"));
    pb->addWidget(btnLog);
    pb->addWidget(chkdebug);
    pb->addStretch();
    pageLayout(tsPolyProgress)->addLayout(pb);

    // Ties the controls to QPP, the current polygonal parcel. It comes at the end of the method,
    // when the pointers it takes, some of them set inside the helpers, are filled in.
    mPolyBindings = new kelb::FieldBindings(QPP, this);
    kelb::FieldBindings& b = *mPolyBindings;
    b.addText(dbPP_CODE, n(P::PP_CODE));
    b.addText(dbPP_DESCR, n(P::PP_DESCR));
    b.addCheck(dbPP_ACTIVE_OPT, n(P::PP_ACTIVE_OPT));
    b.addCheck(dbPP_PARCEL_OPT, n(P::PP_PARCEL_OPT));
    b.addNumber(dbPP_ELEVATION, n(P::PP_ELEVATION), 2);
    b.addCheck(dbPP_ELEVATION_AVG_OPT, n(P::PP_ELEVATION_AVG_OPT));
    b.addNumber(dbPP_EXTR_THICKNESS, n(P::PP_EXTR_THICKNESS), 2);
    b.addNumber(dbPP_SUBS_FACTOR, n(P::PP_SUBS_FACTOR), 2);
    // The typed and the calculated factor are two columns with an edit each, so showing the one
    // doesn't overwrite the other.
    b.addNumber(dbPP_SUBS_FACTOR_AUTO_CALC, n(P::PP_SUBS_FACTOR_AUTO_CALC), 2);
    b.addCheck(dbPP_SUBS_FACTOR_OPT, n(P::PP_SUBS_FACTOR_OPT));
    b.addNumber(dbPP_PERCENT_HARDROCK, n(P::PP_PERCENT_HARDROCK), 2);
    b.addCheck(dbPP_SUBS_FACTOR_PANEL_OPT, n(P::PP_SUBS_FACTOR_PANEL_OPT));
    b.addNumber(dbPP_TANB, n(P::PP_TANB), 3);
    b.addNumber(dbPP_BS_STRAIN, n(P::PP_BS_STRAIN), 3);
    b.addNumber(dbPP_SLOPE_COEFF, n(P::PP_SLOPE_COEFF), 2);
    b.addChoice(bgPolyEdgeEffect, n(P::PP_EDGE_EFFECT_OPT));
    b.addNumber(dbPP_EDGE_EFFECT_AVERAGE, n(P::PP_EDGE_EFFECT_AVERAGE), 2);
}

// Creates PageControl4 with both of its tabs and fills the one for grids; createScatPage() fills
// tabScat and so has to run after it.
void TfrmScenarios::createGridPage() {
    namespace G = sc::GRID_POINTS;
    namespace D = sc::GRID_POINT_DETAILS;
    // The caption of tabGrid holds until ApplyOptionLayout() handles SC_PRED_POINTS_OPT, which
    // renames the tab for the values 0 and 2. That code looks the tabs up by page and not by
    // index, so their order may change.
    PageControl4 = addPageControl(tsPredPoints, QStringLiteral("PageControl4"),
                                  {{tabGrid, "tabGrid", "Gridded Prediction Points"},
                                   {tabScat, "tabScat", "Scattered Prediction Points"}});
    pageLayout(tsPredPoints)->addWidget(PageControl4);

    // This list doesn't ask for keepColumnsWhole, so it can be made narrower than its columns and
    // then scrolls.
    const ListSide side = listSide(
        tabGrid, pageLayout(tabGrid),
        {.dataset = QGP_Grid,
         .viewName = "cxGrid13_QGP_Grid",
         .columns = {text(G::GP_CODE, "Grid Code"), text(G::GP_DESCR, "Description")},
         .countName = "lblCountGP",
         .activeField = G::GP_ACTIVE_OPT},
        cxGrid13_QGP_Grid, lblCountGP,
        {{btnAddGridPoints, "btnAddGridPoints", "Add Grid"},
         {btnDeleteGridPoints, "btnDeleteGridPoints", "Delete Grid and Related Information"},
         {btnExportGridDefs, "btnExportGridDefs", "Export Grid Definitions"},
         {btnImportTolvaneGrid, "btnImportTolvaneGrid", "Import Tolvane Grid"},
         {btnCreateDipSurface, "btnCreateDipSurface", "Define Grid Elevations by an Inclined Plane"}});
    cxGrid13 = side.list;

    PageControl6 = recordPages(side, QStringLiteral("PageControl6"),
                               {{tsGridDefinition, "tsGridDefinition", "Definition"},
                                {tsGridSummary, "tsGridSummary", "Summary"},
                                {tsGridProgress, "tsGridProgress", "Progress Log"}});

    QWidget* grid = scrolledPage(tsGridDefinition);
    navQGP = editNavigator(QGP, QStringLiteral("navQGP"), grid);
    bodyLayout(grid)->addWidget(navQGP);
    auto* data = new QWidget(grid);
    bodyLayout(grid)->addWidget(data);
    // The four columns are label, edit, label, edit. Rows 0 and 1 hold the code, the description
    // and the checks, rows 2 to 5 the entries of pairs, 6 and 7 the counts, and 8 the commands.
    auto* dl = new QGridLayout(data);
    dbGP_CODE = edit(data, QStringLiteral("dbGP_CODE"));
    dbGP_DESCR = edit(data, QStringLiteral("dbGP_DESCR"));
    dbGP_ACTIVE_OPT = checkBox(data, QStringLiteral("dbGP_ACTIVE_OPT"), QStringLiteral("Active"));
    dbGP_SLOPE_CORR_OPT =
        checkBox(data, QStringLiteral("dbGP_SLOPE_CORR_OPT"), QStringLiteral("Steep Slope Correction"));
    dl->addWidget(label(data, QStringLiteral("lblGridCode"), QStringLiteral("Grid Code")), 0, 0);
    dl->addWidget(dbGP_CODE, 0, 1);
    dl->addWidget(label(data, QStringLiteral("lblGridDescr"), QStringLiteral("Description")), 0, 2);
    dl->addWidget(dbGP_DESCR, 0, 3);
    dl->addWidget(dbGP_ACTIVE_OPT, 1, 0, 1, 2);
    dl->addWidget(dbGP_SLOPE_CORR_OPT, 1, 2, 1, 2);
    // A label and its edit with their place in the grid: the label goes to (row, col) and the edit
    // to the column after it. Two of the members are references to the form's pointers, set in the
    // loop below.
    struct Pair {
        QLabel*& label;
        const char* labelName;
        const char* caption;
        QLineEdit*& edit;
        const char* editName;
        int row, col;
    };
    // The X values use column 0 and the Y values column 2, so minimum, maximum and step face each
    // other in rows 2 to 4. For example, the Y maximum has its label at (3, 2) and its edit at (3,
    // 3). The order of the entries gives the tab order, X before Y.
    Pair pairs[] = {
        {lblGridXMin, "lblGridXMin", "X-Coordinate Minimum", dbGP_XMIN, "dbGP_XMIN", 2, 0},
        {lblGridXMax, "lblGridXMax", "X-Coordinate Maximum", dbGP_XMAX, "dbGP_XMAX", 3, 0},
        {lblGridXStep, "lblGridXStep", "X-Coordinate Step Size", dbGP_XSTEP, "dbGP_XSTEP", 4, 0},
        {lblGridYMin, "lblGridYMin", "Y-Coordinate Minimum", dbGP_YMIN, "dbGP_YMIN", 2, 2},
        {lblGridYMax, "lblGridYMax", "Y-Coordinate Maximum", dbGP_YMAX, "dbGP_YMAX", 3, 2},
        {lblGridYStep, "lblGridYStep", "Y-Coordinate Step Size", dbGP_YSTEP, "dbGP_YSTEP", 4, 2},
        {lblGridElevation, "lblGridElevation", "Average Elevation", dbGP_ELEVATION_AVG, "dbGP_ELEVATION_AVG",
         5, 0},
    };
    for (Pair& p : pairs) {
        p.label = label(data, n(p.labelName), QString::fromLatin1(p.caption));
        p.edit = edit(data, n(p.editName));
        dl->addWidget(p.label, p.row, p.col);
        dl->addWidget(p.edit, p.row, p.col + 1);
    }
    // The three counts are read-only, as the user sets the limits and steps and not the number of
    // nodes.
    dbGP_GRID_COLUMNS = edit(data, QStringLiteral("dbGP_GRID_COLUMNS"), true);
    dbGP_GRID_ROWS = edit(data, QStringLiteral("dbGP_GRID_ROWS"), true);
    dbGP_GPD_NO_POINTS = edit(data, QStringLiteral("dbGP_GPD_NO_POINTS"), true);
    dl->addWidget(label(data, QStringLiteral("lblGridColumns"), QStringLiteral("Number of Columns")), 6, 0);
    dl->addWidget(dbGP_GRID_COLUMNS, 6, 1);
    dl->addWidget(label(data, QStringLiteral("lblGridRows"), QStringLiteral("Number of Rows")), 6, 2);
    dl->addWidget(dbGP_GRID_ROWS, 6, 3);
    dl->addWidget(label(data, QStringLiteral("lblGridNodes"), QStringLiteral("Number of Grid Points")), 7, 0);
    dl->addWidget(dbGP_GPD_NO_POINTS, 7, 1);
    // ApplyOptionLayout() hides the slope button in this row unless GP_SLOPE_CORR_OPT is 1; the
    // stretch at the end of the row keeps the other two at the left.
    QHBoxLayout* gridCommands = buttonRow(
        data, {{btnAssignAvgElevGrid, "btnAssignAvgElevGrid", "Assign Average Elevation"},
               {btnCalcSlopeGrid, "btnCalcSlopeGrid", "Calculate Slope Parameters for All Grid Points"},
               {btnExportGrid, "btnExportGrid", "Export Grid"}});
    dl->addLayout(gridCommands, 8, 0, 1, 4);

    PageControl8 = addPageControl(grid, QStringLiteral("PageControl8"),
                                  {{tsGridXYZ, "tsGridXYZ", "X Y Z listing"},
                                   {tsGridElevations, "tsGridElevations", "Elevation Grid"},
                                   {tsGridContours, "tsGridContours", "Elevation Contours"}});
    bodyLayout(grid)->addWidget(PageControl8, 1);
    chkShowGridPoints = checkBox(tsGridXYZ, QStringLiteral("chkShowGridPoints"),
                                 QStringLiteral("Show Individual Grid Points"));
    pageLayout(tsGridXYZ)->addWidget(chkShowGridPoints);
    // A fine grid can have a great many nodes, so setGridMode(false) isn't called here as it is
    // for the vertices. Of the columns, Z alone can be edited; row, column, X and Y place the
    // node.
    cxGrid14 = new kelb::DataSetList(QGPD_Grid, QStringLiteral("cxGrid14_QGPD_Grid"), tsGridXYZ);
    cxGrid14_QGPD_Grid = cxGrid14->view();
    cxGrid14->setColumns({number(D::GPD_COL, "Column", 0), number(D::GPD_ROW, "Row", 0),
                          number(D::GPD_X, "X", 2), number(D::GPD_Y, "Y", 2), number(D::GPD_Z, "Z", 2, true),
                          number(D::GPD_SLOPE_ASPECT_ANGLE, "Slope Aspect", 2),
                          number(D::GPD_SLOPE_ANGLE, "Slope", 2), number(D::GPD_SU, "Subsidence", 4)});
    lblCountGPD = cxGrid14->addCountLabel(QStringLiteral("lblCountGPD"));
    // Starts hidden, matching the unchecked box above it, which must therefore be what shows the
    // list.
    cxGrid14->setVisible(false);
    pageLayout(tsGridXYZ)->addWidget(cxGrid14, 1);
    // Keeps the box at the top while the list is hidden; the list takes the room when shown.
    pageLayout(tsGridXYZ)->addStretch();
    StringGrid1 = new QTableWidget(tsGridElevations);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    pageLayout(tsGridElevations)->addWidget(StringGrid1, 1);
    // A label without text at first, with a page to itself; its layout is there for further
    // widgets.
    lblLoaded = label(tsGridContours, QStringLiteral("lblLoaded"), QString());
    pageLayout(tsGridContours)->addWidget(lblLoaded);

    cxGrid15 = countedList(
        tsGridSummary,
        {.dataset = QGP_Grid,
         .viewName = "cxGrid15_QGP_Grid",
         .columns = {text(G::GP_CODE, "Grid Code"), text(G::GP_DESCR, "Description"),
                     check(G::GP_ACTIVE_OPT, "Active"), number(G::GP_XMIN, "Xmin", 2),
                     number(G::GP_XMAX, "Xmax", 2), number(G::GP_XSTEP, "X-Step", 2),
                     number(G::GP_YMIN, "Ymin", 2), number(G::GP_YMAX, "Ymax", 2),
                     number(G::GP_YSTEP, "Y-Step", 2), number(G::GP_ELEVATION_AVG, "Elevation", 2),
                     number(G::GP_GRID_COLUMNS, "Columns", 0), number(G::GP_GRID_ROWS, "Rows", 0),
                     number(G::GP_GPD_NO_POINTS, "Grid Points", 0)},
         .countName = "lblCountGPs",
         .activeField = G::GP_ACTIVE_OPT,
         .fetchAll = false},
        cxGrid15_QGP_Grid, lblCountGPs);
    // The list shows QGP_Grid like cxGrid13, with the limits, steps and counts of each grid beside
    // one another.
    pageLayout(tsGridSummary)->addWidget(cxGrid15, 1);
    memGridProgress = memo(tsGridProgress, QStringLiteral("memGridProgress"));
    memGridProgress->setReadOnly(true);
    pageLayout(tsGridProgress)->addWidget(memGridProgress, 1);

    // Ties the page to QGP, the current grid. Typed values use addNumber(), and the three counts
    // use addDisplay(), so that they are shown but not sent back from the edits.
    mGridBindings = new kelb::FieldBindings(QGP, this);
    kelb::FieldBindings& b = *mGridBindings;
    b.addText(dbGP_CODE, n(G::GP_CODE));
    b.addText(dbGP_DESCR, n(G::GP_DESCR));
    b.addCheck(dbGP_ACTIVE_OPT, n(G::GP_ACTIVE_OPT));
    b.addCheck(dbGP_SLOPE_CORR_OPT, n(G::GP_SLOPE_CORR_OPT));
    b.addNumber(dbGP_XMIN, n(G::GP_XMIN), 2);
    b.addNumber(dbGP_XMAX, n(G::GP_XMAX), 2);
    b.addNumber(dbGP_XSTEP, n(G::GP_XSTEP), 2);
    b.addNumber(dbGP_YMIN, n(G::GP_YMIN), 2);
    b.addNumber(dbGP_YMAX, n(G::GP_YMAX), 2);
    b.addNumber(dbGP_YSTEP, n(G::GP_YSTEP), 2);
    // Unlike the averages on the General page, this one can be typed, so it is a number binding
    // and not a display.
    b.addNumber(dbGP_ELEVATION_AVG, n(G::GP_ELEVATION_AVG), 2);
    // The counts are the node generation's; shown, never typed.
    b.addDisplay(dbGP_GRID_COLUMNS, n(G::GP_GRID_COLUMNS), -1);
    b.addDisplay(dbGP_GRID_ROWS, n(G::GP_GRID_ROWS), -1);
    b.addDisplay(dbGP_GPD_NO_POINTS, n(G::GP_GPD_NO_POINTS), -1);
}

// Fills tabScat, which createGridPage() has made, and adds one control to mScenarioBindings from
// createGeneralPage(); both must have run.
void TfrmScenarios::createScatPage() {
    namespace P = sc::SCAT_POINTS;
    namespace D = sc::SCAT_POINTS_DYNAMIC;
    // The button for slope parameters is made with the others, but ApplyOptionLayout() shows it
    // for prediction option 2 and hides it for option 1, since it needs the surface grid.
    const ListSide side =
        listSide(tabScat, pageLayout(tabScat),
                 {.dataset = QSP_grid,
                  .viewName = "cxGrid4QSP_Grid",
                  .columns = {text(P::SP_CODE, "Point Code"), text(P::SP_DESCR, "Description")},
                  .countName = "lblCountSP",
                  .activeField = P::SP_ACTIVE_OPT,
                  .fetchAll = false},
                 cxGrid4QSP_Grid, lblCountSP,
                 {{btnAddScatPoint, "btnAddScatPoint", "Add Point"},
                  {btnImportScatPoints, "btnImportScatPoints", "Import"},
                  {btnExportScatPoints, "btnExportScatPoints", "Export"},
                  {btnDelAllScatPoints, "btnDelAllScatPoints", "Delete ALL Points"},
                  {btnCalcAvgElevation, "btnCalcAvgElevation", "Calc Avg Elevation"},
                  {btnDelScatPoint, "btnDelScatPoint", "Delete Point"},
                  {btnCalcSlopeScat, "btnCalcSlopeScat", "Calculate Slope Parameters"}});
    cxGrid4 = side.list;
    // Appended below the commands through the side that listSide() returned, so it stands in the
    // left column. Its group stores 0 for random points and 1 for a profile.
    DBRGScatProfile = radioGroup(
        side.left, QStringLiteral("DBRGScatProfile"), QStringLiteral("Point Distribution"), bgScatProfile,
        {{0, QStringLiteral("Points Randomly Distributed")}, {1, QStringLiteral("Points on a Profile")}});
    side.layout->addWidget(DBRGScatProfile);
    // ApplyOptionLayout() enables this button when the distribution is 1, as an order to reverse
    // has a meaning for points on a profile; it stays disabled as long as its tool tip says it
    // isn't available.
    btnReverseOrder = button(side.left, QStringLiteral("btnReverseOrder"), QStringLiteral("Reverse Order"));
    side.layout->addWidget(btnReverseOrder);
    // The distribution is the scenario's, shown beside its points.
    mScenarioBindings->addChoice(bgScatProfile, n(sc::SCENARIOS::SC_SP_SCAT_PROFILE_OPT));

    PageControl9 = recordPages(side, QStringLiteral("PageControl9"),
                               {{tsScatDefinition, "tsScatDefinition", "Definition"},
                                {tsScatSummary, "tsScatSummary", "Summary"},
                                {tsScatChartProfile, "tsScatChartProfile", "Chart Profile"},
                                {tsScatContours, "tsScatContours", "Contours"},
                                {tsScatProgress, "tsScatProgress", "Progress Log"}});

    // --- Definition
    QWidget* point = scrolledPage(tsScatDefinition);
    navQSP = editNavigator(QSP, QStringLiteral("navQSP"), point);
    bodyLayout(point)->addWidget(navQSP);
    auto* data = new QWidget(point);
    bodyLayout(point)->addWidget(data);
    // The left half holds the coordinates in rows 2 to 4, the three options in rows 5 to 7 and the
    // seam elevation in row 8. The right half has the slope angles beside rows 2 to 4 and the
    // measured values beside rows 5 to 8. A row added on the left means moving both groups.
    auto* dl = new QGridLayout(data);
    dbSP_CODE = edit(data, QStringLiteral("dbSP_CODE"));
    dbSP_DESCR = edit(data, QStringLiteral("dbSP_DESCR"));
    dbSP_ACTIVE_OPT = checkBox(data, QStringLiteral("dbSP_ACTIVE_OPT"), QStringLiteral("Active"));
    dbSP_ORDER = edit(data, QStringLiteral("dbSP_ORDER"));
    dl->addWidget(label(data, QStringLiteral("lblPointCode"), QStringLiteral("Point Code")), 0, 0);
    dl->addWidget(dbSP_CODE, 0, 1);
    dl->addWidget(label(data, QStringLiteral("lblPointDescr"), QStringLiteral("Description")), 0, 2);
    dl->addWidget(dbSP_DESCR, 0, 3);
    dl->addWidget(dbSP_ACTIVE_OPT, 1, 0);
    dl->addWidget(label(data, QStringLiteral("lblPointOrder"), QStringLiteral("Order")), 1, 2);
    dl->addWidget(dbSP_ORDER, 1, 3);
    lblPointX = label(data, QStringLiteral("lblPointX"), QStringLiteral("X-Coordinate"));
    lblPointY = label(data, QStringLiteral("lblPointY"), QStringLiteral("Y-Coordinate"));
    lblPointZ = label(data, QStringLiteral("lblPointZ"), QStringLiteral("Z-Coordinate"));
    dbSP_X = edit(data, QStringLiteral("dbSP_X"));
    dbSP_Y = edit(data, QStringLiteral("dbSP_Y"));
    dbSP_Z = edit(data, QStringLiteral("dbSP_Z"));
    dl->addWidget(lblPointX, 2, 0);
    dl->addWidget(dbSP_X, 2, 1);
    dl->addWidget(lblPointY, 3, 0);
    dl->addWidget(dbSP_Y, 3, 1);
    dl->addWidget(lblPointZ, 4, 0);
    dl->addWidget(dbSP_Z, 4, 1);
    dbSP_DYNAMIC_OPT =
        checkBox(data, QStringLiteral("dbSP_DYNAMIC_OPT"), QStringLiteral("Dynamic Measurements"));
    dbSP_SLOPE_CORR_OPT =
        checkBox(data, QStringLiteral("dbSP_SLOPE_CORR_OPT"), QStringLiteral("Steep Slope Correction"));
    dbSP_ANGLE_DRAW_OPT =
        checkBox(data, QStringLiteral("dbSP_ANGLE_DRAW_OPT"), QStringLiteral("Angle of Draw Calculation"));
    // Each of the three checks governs other widgets through ApplyOptionLayout(): the first the
    // two dynamic tabs below, the second the group of slope angles, the third the seam elevation
    // and its label.
    dl->addWidget(dbSP_DYNAMIC_OPT, 5, 0, 1, 2);
    dl->addWidget(dbSP_SLOPE_CORR_OPT, 6, 0, 1, 2);
    dl->addWidget(dbSP_ANGLE_DRAW_OPT, 7, 0, 1, 2);
    lblZCoal = label(data, QStringLiteral("lblZCoal"), QStringLiteral("Z-Coordinate-Seam"));
    dbSP_Z_COAL = edit(data, QStringLiteral("dbSP_Z_COAL"));
    dl->addWidget(lblZCoal, 8, 0);
    dl->addWidget(dbSP_Z_COAL, 8, 1);
    grpSlopeAngles = new QGroupBox(QStringLiteral("Slope Aspect and Dip Angles"), data);
    grpSlopeAngles->setObjectName(QStringLiteral("grpSlopeAngles"));
    {
        Rows s = rowsIn(grpSlopeAngles);
        dbSP_SLOPE_ASPECT_ANGLE = edit(grpSlopeAngles, QStringLiteral("dbSP_SLOPE_ASPECT_ANGLE"));
        dbSP_SLOPE_ANGLE = edit(grpSlopeAngles, QStringLiteral("dbSP_SLOPE_ANGLE"));
        s.add(label(grpSlopeAngles, QStringLiteral("lblSlopeAspect"), QStringLiteral("Slope Aspect Angle")),
              dbSP_SLOPE_ASPECT_ANGLE);
        s.add(label(grpSlopeAngles, QStringLiteral("lblSlopeAngle"), QStringLiteral("Slope Angle")),
              dbSP_SLOPE_ANGLE);
    }
    // The arguments are row, column, row span and column span: rows 2 to 4, columns 2 and 3.
    dl->addWidget(grpSlopeAngles, 2, 2, 3, 2);
    auto* measured = new QGroupBox(QStringLiteral("Measured Values"), data);
    measured->setObjectName(QStringLiteral("grpMeasured"));
    {
        Rows s = rowsIn(measured);
        lblMeasuredSU = label(measured, QStringLiteral("lblMeasuredSU"), QStringLiteral("Subsidence"));
        lblMeasuredVX = label(measured, QStringLiteral("lblMeasuredVX"), QStringLiteral("Horiz. Displ. X"));
        lblMeasuredVY = label(measured, QStringLiteral("lblMeasuredVY"), QStringLiteral("Horiz. Displ. Y"));
        dbSP_SU_MEASURED = edit(measured, QStringLiteral("dbSP_SU_MEASURED"));
        dbSP_VX_MEASURED = edit(measured, QStringLiteral("dbSP_VX_MEASURED"));
        dbSP_VY_MEASURED = edit(measured, QStringLiteral("dbSP_VY_MEASURED"));
        // The measured values can be typed, but their date is read-only.
        dbSP_DATE_MEASURED = edit(measured, QStringLiteral("dbSP_DATE_MEASURED"), true);
        s.add(lblMeasuredSU, dbSP_SU_MEASURED);
        s.add(lblMeasuredVX, dbSP_VX_MEASURED);
        s.add(lblMeasuredVY, dbSP_VY_MEASURED);
        s.add(label(measured, QStringLiteral("lblDateMeasured"), QStringLiteral("Date Measured")),
              dbSP_DATE_MEASURED);
    }
    dl->addWidget(measured, 5, 2, 4, 2);

    // Stands under the values of the point, inside the scrolled body. For a point without dynamic
    // measurements ApplyOptionLayout() hides both tabs, while the tab widget itself stays.
    PageControl10 = addPageControl(point, QStringLiteral("PageControl10"),
                                   {{tsManageDynamic, "tsManageDynamic", "Manage Dynamic Measurements"},
                                    {tsChartDynamic, "tsChartDynamic", "Chart Dynamic Measurements"}});
    bodyLayout(point)->addWidget(PageControl10, 1);
    // Built directly, not with editNavigator(), because this one has a Delete button too:
    // measurements are removed one at a time here, whereas the other lists have delete commands of
    // their own.
    navQSPD_Grid =
        new kelb::DataSetNavigator(QSPD_Grid,
                                   kelb::DataSetNavigator::Delete | kelb::DataSetNavigator::Edit |
                                       kelb::DataSetNavigator::Post | kelb::DataSetNavigator::Cancel,
                                   QStringLiteral("navQSPD_Grid"), tsManageDynamic);
    pageLayout(tsManageDynamic)->addWidget(navQSPD_Grid);
    cxGrid6 = new kelb::DataSetList(QSPD_Grid, QStringLiteral("cxGrid6_QSPD_Grid"), tsManageDynamic);
    cxGrid6_QSPD_Grid = cxGrid6->view();
    // The date column is written out because date() would make it read-only. The columns of this
    // list can all be edited, and the navigator above posts or cancels what is typed.
    cxGrid6->setColumns({{n(D::SPD_DATE), QStringLiteral("Measurement Date"), Kind::Date, 0, true},
                         number(D::SPD_DIST_TO_FACE, "Distance To Face", 2, true),
                         number(D::SPD_SU, "Subsidence", 3, true),
                         number(D::SPD_VX, "VX", 3, true),
                         number(D::SPD_VY, "VY", 3, true),
                         number(D::SPD_EM, "Horiz Strain (x1000)", 3, true),
                         number(D::SPD_EG, "Ground Strain (x1000)", 3, true),
                         check(D::SPD_ACTIVE_OPT, "Active", true)});
    cxGrid6->setGridMode(false);
    // With no active column given, the text of an inactive measurement isn't turned red; its
    // Active cell is red instead of green.
    cxGrid6->setColourRule(listRule(cxGrid6, nullptr, {D::SPD_ACTIVE_OPT}));
    pageLayout(tsManageDynamic)->addWidget(cxGrid6, 1);
    QHBoxLayout* measurementCommands =
        buttonRow(tsManageDynamic, {{btnAddDynamic, "btnAddDynamic", "Add Dynamic Measurement"},
                                    {btnDeleteAllDynamic, "btnDeleteAllDynamic", "Delete ALL Measurements"},
                                    {btnImportDynamic, "btnImportDynamic", "Import"},
                                    {btnExportDynamic, "btnExportDynamic", "Export"}});
    pageLayout(tsManageDynamic)->addLayout(measurementCommands);
    btnChartDynamicMeas = button(tsChartDynamic, QStringLiteral("btnChartDynamicMeas"),
                                 QStringLiteral("Chart Dynamic Measurements"));
    pageLayout(tsChartDynamic)->addWidget(btnChartDynamicMeas);

    // --- Summary
    cxGrid5 = countedList(
        tsScatSummary,
        {.dataset = QSP_grid,
         .viewName = "cxGrid5QSP_Grid",
         .columns = {number(P::SP_ORDER, "Order", 0), text(P::SP_CODE, "Point Code"),
                     text(P::SP_DESCR, "Description"), check(P::SP_ACTIVE_OPT, "Active"),
                     number(P::SP_X, "X", 2), number(P::SP_Y, "Y", 2), number(P::SP_Z, "Z", 2),
                     check(P::SP_DYNAMIC_OPT, "Dynamic"), check(P::SP_SLOPE_CORR_OPT, "Slope Corr."),
                     check(P::SP_ANGLE_DRAW_OPT, "Angle of Draw"),
                     number(P::SP_SLOPE_ASPECT_ANGLE, "Slope Aspect", 2),
                     number(P::SP_SLOPE_ANGLE, "Slope", 2),
                     number(P::SP_SU_MEASURED, "Measured Subsidence", 3), number(P::SP_SU, "Subsidence", 3)},
         .countName = "lblCountSPs",
         .activeField = P::SP_ACTIVE_OPT,
         .flagColumns = {P::SP_ACTIVE_OPT, P::SP_DYNAMIC_OPT, P::SP_SLOPE_CORR_OPT, P::SP_ANGLE_DRAW_OPT},
         .searchName = "edtScat",
         .fetchAll = false,
         .multiSelect = true},
        cxGrid5QSP_Grid, lblCountSPs);
    // Valid because the spec names a search edit; without searchName, countedList() wouldn't have
    // added one to ask for.
    edtScat = cxGrid5->searchEdit();
    pageLayout(tsScatSummary)->addWidget(cxGrid5, 1);
    QHBoxLayout* pointCommands = buttonRow(
        tsScatSummary, {{btnDelSelectedPoints, "btnDelSelectedPoints", "Delete Selected Points"},
                        {btnToggleActive, "btnToggleActive", "Toggle Active"},
                        {btnAssignElevScat, "btnAssignElevScat", "Assign Elevation to Selected Points"},
                        {btnCalcSlopeAll, "btnCalcSlopeAll", "Calc. All Slope Parameters"}});
    // The commands stand under the summary and not under the list on the left because this list
    // lets the user select several points.
    pageLayout(tsScatSummary)->addLayout(pointCommands);

    btnChartScatPoints = button(tsScatChartProfile, QStringLiteral("btnChartScatPoints"),
                                QStringLiteral("Chart Subsidence Measurements on Profile"));
    // The page holds just the button.
    pageLayout(tsScatChartProfile)->addWidget(btnChartScatPoints);
    lblScatLoaded = label(tsScatContours, QStringLiteral("lblScatLoaded"), QString());
    pageLayout(tsScatContours)->addWidget(lblScatLoaded);
    memScat = memo(tsScatProgress, QStringLiteral("memScat"));
    // The log is filled by the program and cleared with the button below it.
    memScat->setReadOnly(true);
    pageLayout(tsScatProgress)->addWidget(memScat, 1);
    btnClearLogScat = button(tsScatProgress, QStringLiteral("btnClearLogScat"), QStringLiteral("Clear Log"));
    pageLayout(tsScatProgress)->addWidget(btnClearLogScat);

    // Ties the page to QSP, the current point. The order is bound as an integer, coordinates and
    // angles show 2 decimals, and the measured displacements 3. The point distribution isn't here,
    // since it is a column of the scenario.
    mPointBindings = new kelb::FieldBindings(QSP, this);
    kelb::FieldBindings& b = *mPointBindings;
    b.addText(dbSP_CODE, n(P::SP_CODE));
    b.addText(dbSP_DESCR, n(P::SP_DESCR));
    b.addCheck(dbSP_ACTIVE_OPT, n(P::SP_ACTIVE_OPT));
    b.addInteger(dbSP_ORDER, n(P::SP_ORDER));
    b.addNumber(dbSP_X, n(P::SP_X), 2);
    b.addNumber(dbSP_Y, n(P::SP_Y), 2);
    b.addNumber(dbSP_Z, n(P::SP_Z), 2);
    b.addCheck(dbSP_DYNAMIC_OPT, n(P::SP_DYNAMIC_OPT));
    b.addCheck(dbSP_SLOPE_CORR_OPT, n(P::SP_SLOPE_CORR_OPT));
    b.addCheck(dbSP_ANGLE_DRAW_OPT, n(P::SP_ANGLE_DRAW_OPT));
    b.addNumber(dbSP_Z_COAL, n(P::SP_Z_COAL), 2);
    b.addNumber(dbSP_SLOPE_ASPECT_ANGLE, n(P::SP_SLOPE_ASPECT_ANGLE), 2);
    b.addNumber(dbSP_SLOPE_ANGLE, n(P::SP_SLOPE_ANGLE), 2);
    b.addNumber(dbSP_SU_MEASURED, n(P::SP_SU_MEASURED), 3);
    b.addNumber(dbSP_VX_MEASURED, n(P::SP_VX_MEASURED), 3);
    b.addNumber(dbSP_VY_MEASURED, n(P::SP_VY_MEASURED), 3);
    b.addDate(dbSP_DATE_MEASURED, n(P::SP_DATE_MEASURED));
}

// Builds the project-wide lists. The first shows the scenarios, and the other four show parcels,
// points and grids of the whole project, each under a box that asks for it; these four differ in
// their columns alone, so they are made from a table.
void TfrmScenarios::createSummaryPage() {
    namespace S = sc::SCENARIOS;
    PageControl7 = addPageControl(tsSummary, QStringLiteral("PageControl7"),
                                  {{tsSumScenarios, "tsSumScenarios", "Summary of All Scenarios"},
                                   {tsSumRect, "tsSumRect", "Rectangular Mine Plan Summary"},
                                   {tsSumPoly, "tsSumPoly", "Polygonal Mine Plan Summary"},
                                   {tsSumScat, "tsSumScat", "Scattered Prediction Point Summary"},
                                   {tsSumGrid, "tsSumGrid", "Gridded Prediction Point Summary"}});
    pageLayout(tsSummary)->addWidget(PageControl7);

    // This list shows QDD_Grid, the dataset of the scenario list at the left of the window. So
    // unlike the four lists below it is part of the chain: moving in it changes the current
    // scenario.
    cxGrid7 = countedList(
        tsSumScenarios,
        {.dataset = QDD_Grid,
         .viewName = "cxGrid7_QDD_Grid",
         .columns = {text(S::SC_CODE, "Scenario Code"), text(S::SC_DESCR, "Description"),
                     check(S::SC_ACTIVE_OPT, "Active"), number(S::SC_MINE_PLAN_OPT, "Mine Plan", 0),
                     number(S::SC_PRED_POINTS_OPT, "Prediction Points", 0),
                     number(S::SC_RP_COUNT, "Rect. Parcels", 0), number(S::SC_PP_COUNT, "Poly. Parcels", 0),
                     number(S::SC_SP_COUNT, "Scattered Points", 0), number(S::SC_GP_COUNT, "Grids", 0),
                     date(S::SC_DATE_CREATED, "Date Created"),
                     date(S::SC_DATE_MODIFIED_LAST, "Date Last Modified"),
                     date(S::SC_DATE_CALC_FIN_LAST, "Date Last Calculated Final")},
         .countName = "lblCountSC2",
         .flagColumns = {S::SC_ACTIVE_OPT}},
        cxGrid7_QDD_Grid, lblCountSC2);
    pageLayout(tsSumScenarios)->addWidget(cxGrid7, 1);

    // Describes one page: where its pointers go, the name of its box and the spec of its list. The
    // references lead to the form's members, so the loop sets those while it looks as if it filled
    // the table.
    struct Summary {
        // A plain copy and not a reference, because the page exists already: the table has to be
        // built after PageControl7 and its tabs, or it would copy unset pointers.
        QWidget* page;
        QCheckBox*& box;
        const char* boxName;
        kelb::DataSetList*& list;
        QTableView*& view;
        QLabel*& count;
        ListSpec spec;
    };
    namespace R = sc::RECT_PANELS;
    namespace P = sc::POLY_PANELS;
    namespace SP = sc::SCAT_POINTS;
    namespace G = sc::GRID_POINTS;
    // The scenario code can stand first in each list because summary() joins the rows with their
    // scenario and selects its code with them. The colours follow the parcel's, point's or grid's
    // own active column, not that of the scenario.
    Summary summaries[] = {
        {tsSumRect,
         chkShowRP,
         "chkShowRP",
         cxGrid10,
         cxGrid10_RP_Sum,
         lblCountRPSum,
         {.dataset = QRP_Sum,
          .viewName = "cxGrid10_RP_Sum",
          .columns = {text(S::SC_CODE, "Scenario Code"), text(R::RP_CODE, "Parcel Code"),
                      check(R::RP_ACTIVE_OPT, "Active"), number(R::RP_WEST_BOUNDARY, "West", 2),
                      number(R::RP_EAST_BOUNDARY, "East", 2), number(R::RP_SOUTH_BOUNDARY, "South", 2),
                      number(R::RP_NORTH_BOUNDARY, "North", 2), number(R::RP_EXTR_THICKNESS, "Thickness", 2),
                      number(R::RP_SUBS_FACTOR, "Subs. Factor", 2)},
          .countName = "lblCountRPSum",
          .activeField = R::RP_ACTIVE_OPT,
          .flagColumns = {R::RP_ACTIVE_OPT}}},
        {tsSumPoly,
         chkShowPP,
         "chkShowPP",
         cxGrid16,
         cxGrid16_PP_Sum,
         lblCountPPSum,
         {.dataset = QPP_Sum,
          .viewName = "cxGrid16_PP_Sum",
          .columns = {text(S::SC_CODE, "Scenario Code"), text(P::PP_CODE, "Parcel Code"),
                      check(P::PP_ACTIVE_OPT, "Active"), number(P::PP_ELEVATION, "Elevation", 2),
                      number(P::PP_EXTR_THICKNESS, "Thickness", 2),
                      number(P::PP_SUBS_FACTOR, "Subs. Factor", 2)},
          .countName = "lblCountPPSum",
          .activeField = P::PP_ACTIVE_OPT,
          .flagColumns = {P::PP_ACTIVE_OPT}}},
        {tsSumScat,
         chkShowSP,
         "chkShowSP",
         cxGrid11,
         cxGrid11_QSP_sum,
         lblCountSPSum,
         {.dataset = QSP_Sum,
          .viewName = "cxGrid11_QSP_sum",
          .columns = {text(S::SC_CODE, "Scenario Code"), text(SP::SP_CODE, "Point Code"),
                      check(SP::SP_ACTIVE_OPT, "Active"), check(SP::SP_DYNAMIC_OPT, "Dynamic"),
                      number(SP::SP_X, "X", 2), number(SP::SP_Y, "Y", 2), number(SP::SP_Z, "Z", 2)},
          .countName = "lblCountSPSum",
          .activeField = SP::SP_ACTIVE_OPT,
          .flagColumns = {SP::SP_ACTIVE_OPT, SP::SP_DYNAMIC_OPT}}},
        {tsSumGrid,
         chkShowGP,
         "chkShowGP",
         cxGrid17,
         cxGrid17_GP_Sum,
         lblCountGPSum,
         {.dataset = QGP_Sum,
          .viewName = "cxGrid17_GP_Sum",
          .columns = {text(S::SC_CODE, "Scenario Code"), text(G::GP_CODE, "Grid Code"),
                      check(G::GP_ACTIVE_OPT, "Active"), number(G::GP_XMIN, "Xmin", 2),
                      number(G::GP_XMAX, "Xmax", 2), number(G::GP_YMIN, "Ymin", 2),
                      number(G::GP_YMAX, "Ymax", 2), number(G::GP_GPD_NO_POINTS, "Grid Points", 0)},
          .countName = "lblCountGPSum",
          .activeField = G::GP_ACTIVE_OPT}},
    };
    // The box is created and placed before the list, so it is above it on the page and ahead of it
    // in the tab order. The loop takes the entries by reference, as do the members they point to,
    // and each list gets the spare height of its page.
    for (Summary& s : summaries) {
        s.box = checkBox(s.page, n(s.boxName), QStringLiteral("Show Summary"));
        pageLayout(s.page)->addWidget(s.box);
        s.list = countedList(s.page, s.spec, s.view, s.count);
        pageLayout(s.page)->addWidget(s.list, 1);
    }
}

// Builds the map, plot and tools pages and then registers the captions that carry a unit. It uses
// mScenarioBindings, mRectBindings, cxGrid6 and labels of each page built before, so it has to be
// the last of these methods.
void TfrmScenarios::createOtherPages() {
    // --- Map: the base map view goes into ScrollBox1 (drawing side)
    ScrollBox1 = new QWidget(tsMap);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The constructor installs the layout on ScrollBox1, which then owns it, so the pointer
    // needn't be kept; the view that goes in is added through ScrollBox1->layout().
    new QVBoxLayout(ScrollBox1);
    pageLayout(tsMap)->addWidget(ScrollBox1, 1);
    chkForceDownload = checkBox(tsMap, QStringLiteral("chkForceDownload"), QStringLiteral("Re-Download"));
    pageLayout(tsMap)->addWidget(chkForceDownload);

    // --- Scenario Plot: the plot view goes into ScrollBox2 (drawing side)
    auto* options = new QHBoxLayout;
    chkDBPlotAdvSteps =
        checkBox(tsScenarioPlot, QStringLiteral("chkDBPlotAdvSteps"), QStringLiteral("Plot Advancing Steps"));
    chkPlotSurfGrid = checkBox(tsScenarioPlot, QStringLiteral("chkPlotSurfGrid"),
                               QStringLiteral("Plot Surface Grid (Topo)"));
    btnPlotScenario =
        button(tsScenarioPlot, QStringLiteral("btnPlotScenario"), QStringLiteral("Plot Scenario"));
    // The button is made last but placed first: the places in the row come from these calls.
    options->addWidget(btnPlotScenario);
    options->addWidget(chkDBPlotAdvSteps);
    options->addWidget(chkPlotSurfGrid);
    options->addStretch();
    pageLayout(tsScenarioPlot)->addLayout(options);
    ScrollBox2 = new QWidget(tsScenarioPlot);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    new QVBoxLayout(ScrollBox2);
    pageLayout(tsScenarioPlot)->addWidget(ScrollBox2, 1);
    memPlotProgress = memo(tsScenarioPlot, QStringLiteral("memPlotProgress"));
    memPlotProgress->setReadOnly(true);
    // Without a limit the log would compete with the plot for height; at 120 pixels at most, the
    // rest is left to ScrollBox2.
    memPlotProgress->setMaximumHeight(120);
    pageLayout(tsScenarioPlot)->addWidget(memPlotProgress);
    // A different button from btnLog and btnClearLogScat, which belong to the logs of the
    // polygonal parcels and the scattered points.
    btnClearLog = button(tsScenarioPlot, QStringLiteral("btnClearLog"), QStringLiteral("Clear Log"));
    pageLayout(tsScenarioPlot)->addWidget(btnClearLog);
    // Though the box stands on the plot page, its value is a column of the current rectangular
    // parcel, so it goes to the parcel's bindings and changes as the user moves through the
    // parcels.
    mRectBindings->addCheck(chkDBPlotAdvSteps, n(sc::RECT_PANELS::RP_DYNAMIC_FACE_PLOT_OPT));

    // --- Tools
    namespace S = sc::SCENARIOS;
    PageControl12 = addPageControl(tsTools, QStringLiteral("PageControl12"),
                                   {{tsToolsSSF, "tsToolsSSF", "Supercritical Subsidence Factor"},
                                    {tsToolsEdge, "tsToolsEdge", "Edge Effect"}});
    pageLayout(tsTools)->addWidget(PageControl12);
    {
        auto* w = new QWidget(tsToolsSSF);
        pageLayout(tsToolsSSF)->addWidget(w);
        // The widget with the rows has no stretch, so this one pushes it to the top of the page;
        // the edge effect page does the same.
        pageLayout(tsToolsSSF)->addStretch();
        Rows r = rowsIn(w);
        DBRGToolsPanel =
            radioGroup(w, QStringLiteral("DBRGToolsPanel"), QStringLiteral("Mining Method"), bgToolsPanel,
                       {{0, QStringLiteral("Longwall Panels")},
                        {1, QStringLiteral("High Extraction Room and Pillar Panels")}});
        r.span(DBRGToolsPanel);
        dbSC_TOOLS_HARDROCK = edit(w, QStringLiteral("dbSC_TOOLS_HARDROCK"));
        r.add(label(w, QStringLiteral("lblToolsHardrock"), QStringLiteral("Percent Hardrock")),
              dbSC_TOOLS_HARDROCK);
        // The result of the calculation: read-only and bound to no column, so it isn't part of the
        // scenario's record, while the two inputs above it are.
        edtSSF = edit(w, QStringLiteral("edtSSF"), true);
        r.add(label(w, QStringLiteral("lblSSF"), QStringLiteral("Supercritical Subsidence Factor (%)")),
              edtSSF);
        btnCalcSSF = button(w, QStringLiteral("btnCalcSSF"), QStringLiteral("Calculate"));
        r.span(btnCalcSSF);
    }
    {
        auto* w = new QWidget(tsToolsEdge);
        pageLayout(tsToolsEdge)->addWidget(w);
        pageLayout(tsToolsEdge)->addStretch();
        Rows r = rowsIn(w);
        // These two labels are kept in members, because the unit is added to their captions at the
        // end of this method; the others are made in place.
        lblToolsWidth = label(w, QStringLiteral("lblToolsWidth"), QStringLiteral("Panel Width"));
        lblToolsDepth = label(w, QStringLiteral("lblToolsDepth"), QStringLiteral("Panel Depth"));
        dbSC_TOOLS_PANEL_WIDTH = edit(w, QStringLiteral("dbSC_TOOLS_PANEL_WIDTH"));
        dbSC_TOOLS_PANEL_DEPTH = edit(w, QStringLiteral("dbSC_TOOLS_PANEL_DEPTH"));
        r.add(lblToolsWidth, dbSC_TOOLS_PANEL_WIDTH);
        r.add(lblToolsDepth, dbSC_TOOLS_PANEL_DEPTH);
        // The ids are 0 for conservative and 1 for average, the reverse of the rectangular
        // parcel's DBRGEdgeEstimate.
        DBRGToolsEdgeEst = radioGroup(
            w, QStringLiteral("DBRGToolsEdgeEst"), QStringLiteral("Estimate Mode"), bgToolsEdgeEst,
            {{0, QStringLiteral("Conservative Estimate")}, {1, QStringLiteral("Average Estimate")}});
        r.span(DBRGToolsEdgeEst);
        // Shows the computed offset and, like edtSSF, takes no input and has no binding.
        edtEdgeEffectOffset = edit(w, QStringLiteral("edtEdgeEffectOffset"), true);
        r.add(label(w, QStringLiteral("lblEdgeOffset"), QStringLiteral("Edge Effect Offset")),
              edtEdgeEffectOffset);
        btnCalcEdge = button(w, QStringLiteral("btnCalcEdge"), QStringLiteral("Calculate"));
        r.span(btnCalcEdge);
    }
    // The inputs of both tools are columns of the scenario, so they join the bindings of the
    // General page and are posted with the rest of its record.
    mScenarioBindings->addChoice(bgToolsPanel, n(S::SC_TOOLS_PANEL_OPT));
    mScenarioBindings->addNumber(dbSC_TOOLS_HARDROCK, n(S::SC_TOOLS_HARDROCK), 2);
    mScenarioBindings->addNumber(dbSC_TOOLS_PANEL_WIDTH, n(S::SC_TOOLS_PANEL_WIDTH), 2);
    mScenarioBindings->addNumber(dbSC_TOOLS_PANEL_DEPTH, n(S::SC_TOOLS_PANEL_DEPTH), 2);
    mScenarioBindings->addChoice(bgToolsEdgeEst, n(S::SC_TOOLS_EDGE_EST_OPT));

    // The captions that carry the length unit (quantity 0) and the rate unit (quantity 2).
    auto unit = [this](QObject* target, int quantity = 0) {
        // Reads the caption from the widget itself, so a text is written once, where the label is
        // made. This has to happen before ApplyUnitCaptions() adds the unit, or the unit would
        // become part of the base.
        QString base;
        if (auto* l = qobject_cast<QLabel*>(target))
            base = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(target))
            base = g->title();
        // The empty third value is the column name, which is needed for lists alone. The quantity
        // is the index into the unit captions of the project's system.
        mUnitCaptions.push_back({target, base, QString(), quantity});
    };
    // The widgets that show a length. Each has to exist by now, as its text is read at once. For a
    // group box the unit goes into the title and so covers its contents; a new label for a length
    // must be added here, and the label needs a member of the form.
    for (QObject* target : std::initializer_list<QObject*>{grpAvgSurfaceElevation,
                                                           grpRectBoundaries,
                                                           lblPolyAvgOffset,
                                                           lblPolyElevation,
                                                           lblPolyThickness,
                                                           lblRectAvgDepth,
                                                           lblRectThickness,
                                                           lblRectElevation,
                                                           lblAvgEdgeEffect,
                                                           lblWestBoundary,
                                                           lblEastBoundary,
                                                           lblSouthBoundary,
                                                           lblNorthBoundary,
                                                           lblWestEdge,
                                                           lblEastEdge,
                                                           lblSouthEdge,
                                                           lblNorthEdge,
                                                           lblStepIncrement,
                                                           lblStartingFace,
                                                           lblPointX,
                                                           lblPointY,
                                                           lblPointZ,
                                                           lblZCoal,
                                                           lblMeasuredSU,
                                                           lblMeasuredVX,
                                                           lblMeasuredVY,
                                                           lblGridXMin,
                                                           lblGridXMax,
                                                           lblGridYMin,
                                                           lblGridYMax,
                                                           lblGridXStep,
                                                           lblGridYStep,
                                                           lblGridElevation,
                                                           lblToolsWidth,
                                                           lblToolsDepth})
        unit(target);
    // Columns of a list have no widget of their own, so the list is the target and the field name
    // tells which caption to change. The two strain columns are left out: a strain is a ratio and
    // has no length unit.
    for (const char* f : {sc::SCAT_POINTS_DYNAMIC::SPD_DIST_TO_FACE, sc::SCAT_POINTS_DYNAMIC::SPD_SU,
                          sc::SCAT_POINTS_DYNAMIC::SPD_VX, sc::SCAT_POINTS_DYNAMIC::SPD_VY})
        mUnitCaptions.push_back({cxGrid6, cxGrid6->caption(n(f)), n(f), 0});
    // The mining rate is registered apart from the loop because it takes quantity 2, the rate,
    // where the loop uses the default 0.
    unit(lblMiningRate, 2);
}
