// The calibration tools' record form: edit guard, first show, toolbar, help and export file.
#include "calibration/tool_dialog.h"

#include "app/SPHTMLHelp.h"
#include "app/dataset_list.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/projects_core.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/ui/handler_boundary.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace kelb {

// Provides the common frame of the calibration record forms: a toolbar, a start action on first
// show, a check for pending edits and the choice of an export file. A derived form supplies the
// dataset in mEdited and overrides the button and show handlers, which the toolbar and the show
// event call. The first-show action and the navigator's Cancel run through guarded, which passes
// them to the handler boundary.
ToolDialog::ToolDialog(AppContext& context, QWidget* parent)
    : plat::ui::GuardedCloseDialog(parent), mContext(context) {}

void ToolDialog::guarded(const std::function<void()>& body) {
    MakeHandlerBoundary(mContext).run(body);
}

QVBoxLayout* ToolDialog::createToolbar(const QString& newCaption, int navigatorButtons) {
    // The layout is installed on the dialog itself and returned so that the derived form can add
    // its content below the toolbar. A widget holds only one top-level layout, so this is called
    // once per dialog.
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btnNew = newButton(QStringLiteral("btnNew"), newCaption, this);
    btnExport = newButton(QStringLiteral("btnExport"), QStringLiteral("Export"), this);
    // mEdited is read here, so it has to be set before the toolbar is built.
    DBNavigator2 = new DataSetNavigator(mEdited, navigatorButtons, QStringLiteral("DBNavigator2"), this);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    btnClose = newButton(QStringLiteral("btnClose"), QStringLiteral("Close"), this);
    bar->addWidget(btnNew);
    bar->addWidget(btnExport);
    bar->addWidget(DBNavigator2);
    bar->addStretch();
    bar->addWidget(btnClose);
    top->addLayout(bar);

    // The lambdas call the handlers virtually, so a derived form's override runs without
    // connecting the button again.
    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    DBNavigator2->setHandler(DataSetNavigator::Cancel, [this] {
        guarded([&] {
            if (editing())
                mEdited->cancel();
        });
    });
    return top;
}

void ToolDialog::installHelp(int helpContext) {
    setHelpContext(this, helpContext);
    mHelpHook = new THookHelpSystem(this);
}

// The flag is set before FormShow runs, so the start action is attempted once even if it fails; a
// later show finds the flag already true and skips it.
void ToolDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing again after a hide (a modal run ended) is not a new start.
    if (!std::exchange(mShown, true))
        guarded([&] { FormShow(); });
}

bool ToolDialog::FormClose() {
    return notEditing();
}

void ToolDialog::btnCloseClick() {
    // Going through close() gives the button the same path as the window's own close control,
    // including its checks.
    close();
}

bool ToolDialog::editing() const {
    return mEdited->editing();
}

bool ToolDialog::notEditing() {
    return NotEditing(mContext.dialogs, editing());
}

// An empty result means the user cancelled the dialog or declined the replacement, and the caller
// must then write nothing. If the user types "presets" and finalName makes it "presets.xlsx", the
// question appears only when "presets.xlsx" exists; an unchanged name is not asked about twice.
QString ToolDialog::chooseExportFile(const std::function<QString(const QString&)>& finalName) {
    const QString chosen = mContext.dialogs.saveFileName(
        QLatin1String(kExportTitle), mContext.globals.DataDir, QLatin1String(kExportFilter));
    if (chosen.isEmpty())
        return {};
    const QString target = finalName(chosen);
    // The save dialog asked about the name the user typed; a different final name is asked about here.
    if (target != chosen && QFileInfo::exists(target) &&
        !AskYesNo(mContext.dialogs, QStringLiteral("These files already exist and will be replaced:\r\n") +
                                        target + QStringLiteral("\r\nContinue?")))
        return {};
    return target;
}

} // namespace kelb
