// The pieces the file import forms show alike.
#include "app/import_form_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelb {

// Builds the counting labels and the debug page as plain Qt widgets and hands them back in small
// structs of pointers. The structs own nothing: each widget gets a Qt parent, which deletes it.
// The object names set here let a form or style sheet find the widgets by name.
ImportCountLabels AddImportCountLabels(QWidget* page, QHBoxLayout* panel) {
    auto label = [page](const char* name) {
        auto* l = new QLabel(page);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    ImportCountLabels labels;
    labels.rows = label("lblRows");
    labels.cols = label("lblCols");
    labels.curRow = label("lblCurRow");
    auto* counts = new QVBoxLayout;
    for (QLabel* l : {labels.rows, labels.cols, labels.curRow})
        counts->addWidget(l);
    counts->addStretch();
    panel->addLayout(counts);
    return labels;
}

// The labels must come from AddImportCountLabels, since a default-made struct holds null pointers
// and all three are used here directly.
void ClearImportCountLabels(const ImportCountLabels& labels) {
    labels.rows->setText(QStringLiteral("Number of Rows: "));
    labels.cols->setText(QStringLiteral("Number of Cols: "));
    labels.curRow->setText(QStringLiteral("Current Row: "));
}

// The returned pointers stay valid only as long as the tab widget keeps the page.
ImportDebugPage AddImportDebugPage(QTabWidget* pages) {
    ImportDebugPage debug;
    debug.page = new QWidget(pages);
    debug.page->setObjectName(QStringLiteral("tabDebug"));
    auto* layout = new QVBoxLayout(debug.page);
    debug.memo = new QPlainTextEdit(debug.page);
    debug.memo->setObjectName(QStringLiteral("Memo1"));
    debug.memo->setReadOnly(true);
    layout->addWidget(debug.memo);
    pages->addTab(debug.page, QStringLiteral("Debug"));
    return debug;
}

} // namespace kelb
