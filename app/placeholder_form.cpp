// Opening forms by class name: the modal runner every opener uses, the table of form factories the program
// registers, and the stand-in dialog for forms not in this build.
#include "app/placeholder_form.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelb {

int execModalDialog(QDialog& dialog) {
    return dialog.exec();
}

namespace {
QHash<QString, FormFactory>& factories() {
    static QHash<QString, FormFactory> table;
    return table;
}
} // namespace

void registerFormFactory(const QString& className, FormFactory factory) {
    if (factory)
        factories().insert(className, std::move(factory));
    else
        factories().remove(className);
}

FormFactory formFactory(const QString& className) {
    return factories().value(className);
}

QDialog* createFormByName(const QString& className, AppContext& context, QWidget* parent) {
    if (const FormFactory make = formFactory(className))
        if (QDialog* form = make(context, parent))
            return form;
    return new TPlaceholderForm(className, parent);
}

} // namespace kelb

TPlaceholderForm::TPlaceholderForm(const QString& formClassName, QWidget* parent)
    : QDialog(parent), mFormClassName(formClassName) {
    setObjectName(formClassName);
    setWindowTitle(formClassName);
    lblInfo =
        new QLabel(QStringLiteral("%1 is not available in this version of KELB7.").arg(formClassName), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}
