// The supercritical subsidence factor tool: inputs, calculation and report of a case.
#include "calibration/super_crit_sf.h"

#include "app/datamod.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/radio_group.h"
#include "calibration/super_crit_sf_core.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace SF = kelb::schema::SUPER_CRIT_SF;

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

TfrmSSF::TfrmSSF(kelb::AppContext& context, QWidget* parent)
    : kelb::CaseListForm(context, kelb::SuperCritSFCases(), parent) {
    setObjectName(QStringLiteral("frmSSF"));
    QSF = QDetail;
    IBUSF = IBUDetail;
    lblCountSF = lblCount;
    btnCopyCase = btnCopy;
    btnDelCase = btnDelete;

    QWidget* p = tsGeneral;
    lblPanelWidth = new QLabel(QStringLiteral("Panel Width"), p);
    lblPanelWidth->setObjectName(QStringLiteral("lblPanelWidth"));
    lblPanelDepth = new QLabel(QStringLiteral("Panel Depth"), p);
    lblPanelDepth->setObjectName(QStringLiteral("lblPanelDepth"));
    auto edit = [p](const char* name) {
        auto* e = new QLineEdit(p);
        e->setObjectName(n(name));
        return e;
    };
    DBEdit11 = edit("DBEdit11");
    DBEdit12 = edit("DBEdit12");
    DBEdit13 = edit("DBEdit13");
    DBEdit3 = edit("DBEdit3");
    DBRadioGroup5 = new kelb::RadioGroup(QStringLiteral("DBRadioGroup5"), QStringLiteral("Mining Method"),
                                         kelb::SuperCritSFMethodItems(), p);
    DBRadioGroup5->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    btnCalculate = new QPushButton(QStringLiteral("Calculate"), p);
    btnCalculate->setObjectName(QStringLiteral("btnCalculate"));
    memProgress = new QPlainTextEdit(p);
    memProgress->setObjectName(QStringLiteral("memProgress"));
    memProgress->setReadOnly(true);
    memProgress->setLineWrapMode(QPlainTextEdit::NoWrap);
    memProgress->setFont(QFont(QStringLiteral("Monospace")));
    {
        auto* form = new QFormLayout;
        form->addRow(lblPanelWidth, DBEdit11);
        form->addRow(lblPanelDepth, DBEdit12);
        form->addRow(QStringLiteral("Hardrock in Overburden (%)"), DBEdit13);
        form->addRow(DBRadioGroup5);
        form->addRow(QStringLiteral("Supercritical Subsidence Factor (%)"), DBEdit3);
        form->addRow(btnCalculate);
        generalToolLayout()->addLayout(form);
        generalToolLayout()->addWidget(new QLabel(QStringLiteral("Progress Log"), p));
        generalToolLayout()->addWidget(memProgress, 1);
    }
    kelb::FieldBindings* b = bindings();
    b->addNumber(DBEdit11, n(SF::SF_PANEL_WIDTH), 2);
    b->addNumber(DBEdit12, n(SF::SF_PANEL_DEPTH), 2);
    b->addNumber(DBEdit13, n(SF::SF_PERCENT_HR), 2);
    b->addChoice(DBRadioGroup5->buttonGroup(), n(SF::SF_PANEL_TYPE_OPT));
    b->addDisplay(DBEdit3, n(SF::SF_SSF), 2);

    using K = kelb::ListColumn::Kind;
    setSummaryColumns({kelb::listColumn(SF::SF_CODE, "Code", K::Text),
                       kelb::listColumn(SF::SF_DESCR, "Description", K::Text),
                       kelb::listColumn(SF::SF_DATE_CREATED, "Date Created", K::Date),
                       kelb::listColumn(SF::SF_DATE_MODIFIED_LAST, "Date Last Modified", K::Date),
                       kelb::listColumn(SF::SF_ACTIVE_OPT, "Active", K::Check),
                       kelb::listColumn(SF::SF_PANEL_WIDTH, "Panel Width", K::Number),
                       kelb::listColumn(SF::SF_PANEL_DEPTH, "Panel Depth", K::Number),
                       kelb::listColumn(SF::SF_PANEL_TYPE_OPT, "Panel Type (0-LW,1=RP)", K::Text),
                       kelb::listColumn(SF::SF_PERCENT_HR, "% HR", K::Number, 1),
                       kelb::listColumn(SF::SF_SSF, "Supercritical SF", K::Number)});
    addLengthLabel(lblPanelWidth);
    addLengthLabel(lblPanelDepth);
    completeForm();
    connect(btnCalculate, &QPushButton::clicked, this, [this] { btnCalculateClick(); });
}

TfrmSSF::~TfrmSSF() = default;

void TfrmSSF::formShown() {
    memProgress->clear();
}

void TfrmSSF::btnCalculateClick() {
    guarded([&] {
        if (!casesListed())
            return;
        // The factor is calculated from, and stored with, the inputs as the user left them.
        postPendingEdit();
        const int key = currentCaseKey();
        const kelb::SuperCritSFRun run = kelb::RunSuperCritSF(context().DMMain->RIDEVI, key);
        memProgress->clear();
        for (const QString& line : kelb::SuperCritSFReport(run.result))
            memProgress->appendPlainText(line);
        ReloadCaseDatasets();
        locateCase(key);
    });
}
