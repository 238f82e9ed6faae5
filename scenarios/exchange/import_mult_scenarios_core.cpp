// The multi-scenario import without widgets: its texts.
#include "scenarios/exchange/import_mult_scenarios_core.h"

namespace kelb {

QString scenarioFilesImportedMessage(int imported, const QStringList& notImported) {
    QString text = QStringLiteral("A total of %1 were imported").arg(imported);
    if (!notImported.isEmpty())
        text += QStringLiteral("\r\n\r\nNot imported:\r\n") + notImported.join(QStringLiteral("\r\n"));
    return text;
}

} // namespace kelb
