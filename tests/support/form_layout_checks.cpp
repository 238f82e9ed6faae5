// Checks of a form's layout beside the gallery's.
#include "tests/support/form_layout_checks.h"

#include <QLayout>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

namespace kelb::test {

namespace {

// The name a finding gives a widget: its object name, else its class.
QString nameOf(const QWidget* w) {
    // An empty object name falls back to the class name, so a finding on an unnamed widget still
    // says something, such as "QScrollArea".
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString sizeText(QSize s) {
    return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
}

} // namespace

std::vector<FormFinding> checkLayoutMinimum(QWidget& form) {
    if (!form.layout())
        return {};
    // QWidget takes this hint from its layout and not from setMinimumSize(), so a small minimum
    // set on the form cannot hide what the layout needs.
    const QSize least = form.minimumSizeHint();
    // Both limits are inclusive and either side alone is enough for a finding: 1366 x 728 passes,
    // 1367 x 700 does not.
    if (least.width() <= kLargestMinimumWidth && least.height() <= kLargestMinimumHeight)
        return {};
    return {{FormFinding::Kind::MinimumTooLarge, nameOf(&form),
             QStringLiteral("layout needs %1, more than %2")
                 .arg(sizeText(least), sizeText(QSize(kLargestMinimumWidth, kLargestMinimumHeight))),
             QString()}};
}

std::vector<FormFinding> checkSidewaysScrolling(QWidget& form) {
    std::vector<FormFinding> out;
    for (QScrollArea* area : form.findChildren<QScrollArea*>()) {
        const QWidget* page = area->widget();
        // An area without a page has nothing to measure. isVisibleTo() also works while the form
        // itself is not shown, and it leaves out areas on hidden pages.
        if (!page || !area->isVisibleTo(&form))
            continue;
        // The viewport is measured because the frame and a vertical scroll bar take room from the
        // area: in one 400 wide with a bar of 15, a page of 390 does not fit. Both are current
        // sizes, so the form must be laid out before the call.
        if (page->width() > area->viewport()->width())
            out.push_back({FormFinding::Kind::Outside, nameOf(area),
                           QStringLiteral("page %1 is wider than its view %2")
                               .arg(sizeText(page->size()), sizeText(area->viewport()->size())),
                           QString()});
    }
    return out;
}

void GalleryLog::look(QWidget& form, const QString& name) {
    std::vector<FormFinding> found = checkLayoutMinimum(form);
    for (FormFinding& f : runFormGalleryOnEveryPage(form, name))
        found.push_back(std::move(f));
    keep(found, name);
}

void GalleryLog::lookAtBoxes(const ScriptedDialogs& dialogs, const QString& name) {
    keep(runFormGalleryOnBoxesShown(dialogs, name), name);
}

void GalleryLog::keep(const std::vector<FormFinding>& found, const QString& name) {
    // A form without findings adds no entry, so failures() stays "" until some look finds
    // something.
    if (!found.empty())
        mFailures << name + QStringLiteral(":\n") + describe(found);
}

} // namespace kelb::test
