// A small stand-in dialog for forms of the program that are not in this build yet, and the modal runner every
// opener uses.
#include "app/placeholder_form.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelb {

int execModalDialog(QDialog& dialog) {
    return dialog.exec();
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
