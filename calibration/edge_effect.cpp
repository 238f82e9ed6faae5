// The edge-effect offset tool: inputs, calculation and report of a case.
#include "calibration/edge_effect.h"

#include "app/datamod.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/radio_group.h"
#include "calibration/edge_effect_core.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace EF = kelb::schema::EDGE_EFFECT;

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

QLabel* newLabel(const char* name, const char* caption, QWidget* parent) {
    auto* l = new QLabel(n(caption), parent);
    l->setObjectName(n(name));
    return l;
}

} // namespace

TfrmEdgeEffect::TfrmEdgeEffect(kelb::AppContext& context, QWidget* parent)
    : kelb::CaseListForm(context, kelb::EdgeEffectCases(), parent) {
    setObjectName(QStringLiteral("frmEdgeEffect"));
    QEF = QDetail;
    IBUEF = IBUDetail;
    lblCountSF = lblCount;
    btnCopyCase = btnCopy;
    btnDelCase = btnDelete;

    QWidget* p = tsGeneral;
    lblPanelWidth = newLabel("lblPanelWidth", "Panel Width", p);
    lblPanelDepth = newLabel("lblPanelDepth", "Panel Depth", p);
    lblEdgeEffectOffset = newLabel("lblEdgeEffectOffset", "Edge Effect Offset", p);
    auto edit = [p](const char* name) {
        auto* e = new QLineEdit(p);
        e->setObjectName(n(name));
        return e;
    };
    DBEdit11 = edit("DBEdit11");
    DBEdit12 = edit("DBEdit12");
    DBEdit3 = edit("DBEdit3");
    DBRadioGroup5 = new kelb::RadioGroup(QStringLiteral("DBRadioGroup5"), QStringLiteral("Calculation Mode"),
                                         kelb::EdgeEffectModeItems(), p);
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
        form->addRow(DBRadioGroup5);
        form->addRow(lblEdgeEffectOffset, DBEdit3);
        form->addRow(btnCalculate);
        generalToolLayout()->addLayout(form);
        generalToolLayout()->addWidget(new QLabel(QStringLiteral("Progress Log"), p));
        generalToolLayout()->addWidget(memProgress, 1);
    }
    kelb::FieldBindings* b = bindings();
    b->addNumber(DBEdit11, n(EF::EF_PANEL_WIDTH), 2);
    b->addNumber(DBEdit12, n(EF::EF_PANEL_DEPTH), 2);
    b->addChoice(DBRadioGroup5->buttonGroup(), n(EF::EF_CALC_MODE_OPT));
    b->addDisplay(DBEdit3, n(EF::EF_EDGE_EFFECT), 2);

    using K = kelb::ListColumn::Kind;
    setSummaryColumns({kelb::listColumn(EF::EF_CODE, "Code", K::Text),
                       kelb::listColumn(EF::EF_DESCR, "Description", K::Text),
                       kelb::listColumn(EF::EF_DATE_CREATED, "Date Created", K::Date),
                       kelb::listColumn(EF::EF_DATE_MODIFIED_LAST, "Date Last Modified", K::Date),
                       kelb::listColumn(EF::EF_ACTIVE_OPT, "Active", K::Check),
                       kelb::listColumn(EF::EF_PANEL_WIDTH, "Panel Width", K::Number),
                       kelb::listColumn(EF::EF_PANEL_DEPTH, "Panel Depth", K::Number),
                       kelb::listColumn(EF::EF_CALC_MODE_OPT, "Calc Mode (0=Avg,1=Con)", K::Text),
                       kelb::listColumn(EF::EF_EDGE_EFFECT, "Edge  Effect Offset", K::Number)});
    for (QLabel* label : {lblPanelWidth, lblPanelDepth, lblEdgeEffectOffset})
        addLengthLabel(label);
    completeForm();
    connect(btnCalculate, &QPushButton::clicked, this, [this] { btnCalculateClick(); });
}

TfrmEdgeEffect::~TfrmEdgeEffect() = default;

void TfrmEdgeEffect::formShown() {
    memProgress->clear();
}

void TfrmEdgeEffect::btnCalculateClick() {
    guarded([&] {
        if (!casesListed())
            return;
        // The offset is calculated from, and stored with, the inputs as the user left them.
        postPendingEdit();
        const int key = currentCaseKey();
        const kelb::EdgeEffectRun run = kelb::RunEdgeEffect(context().DMMain->RIDEVI, key);
        if (!run.result.refusal.isEmpty()) {
            context().log.LogAndShowMessage(run.result.refusal);
            return;
        }
        memProgress->clear();
        for (const QString& line : kelb::EdgeEffectReport(run.result))
            memProgress->appendPlainText(line);
        ReloadCaseDatasets();
        locateCase(key);
    });
}
