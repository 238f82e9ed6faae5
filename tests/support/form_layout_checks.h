// Checks of a form's layout beside the gallery's: what its layout demands whatever minimum the
// form sets, pages that only fit by scrolling sideways, and the findings of several forms gathered.
#pragma once

#include "tests/support/form_gallery.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace kelb::test {

/// A finding when what the layout of \p form demands as its least size is larger than 1366 × 728,
/// whatever minimum the form sets itself (a smaller one only squeezes the controls below their
/// size). Page controls demand what their largest page does, so one look covers every page.
std::vector<FormFinding> checkLayoutMinimum(QWidget& form);

/// A finding for each visible scroll area of \p form whose page is wider than its view: a page
/// that only fits by scrolling sideways.
std::vector<FormFinding> checkSidewaysScrolling(QWidget& form);

class ScriptedDialogs;

/// The findings of the galleries of the forms one test looks at, gathered for its failure message.
class GalleryLog {
public:
    /// runFormGalleryOnEveryPage() of \p form as \p name, with checkLayoutMinimum(); kept.
    void look(QWidget& form, const QString& name);
    /// runFormGalleryOnBoxesShown() of the boxes \p dialogs has been asked to show; kept.
    void lookAtBoxes(const ScriptedDialogs& dialogs, const QString& name);
    /// Every finding kept, form by form ("" when there are none).
    QString failures() const { return mFailures.join(QLatin1Char('\n')); }

private:
    void keep(const std::vector<FormFinding>& found, const QString& name);
    QStringList mFailures;
};

} // namespace kelb::test
