// dravik: the schema comparer's program entry.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>

#include "platform/log/daily_log.h"
#include "platform/paths/user_folders.h"

namespace {

// What this version of the program can say about itself, in its window and in the day log.
const char* const kNotAvailable = "The schema comparison is not available in this version of KELB7: no "
                                  "database is compared or changed.";

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravik"));

    // The day log kelb7 writes too, in the logs folder under the user's KELB7 folder.
    plat::log::DailyLog log{QLatin1String(plat::log::kComparerTag)};
    const QString documents = plat::paths::documentsFolder();
    if (!documents.isEmpty()) {
        const QString logs = documents + QStringLiteral("/MyKELB7/logs/");
        if (QDir().mkpath(logs))
            log.setFolder(logs);
    }
    log.write(QStringLiteral("Dravik started. ") + QLatin1String(kNotAvailable));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Dravik - FB v5.0"));
    auto* info = new QLabel(QLatin1String(kNotAvailable), &window);
    info->setObjectName(QStringLiteral("lblNotAvailable"));
    info->setAlignment(Qt::AlignCenter);
    info->setWordWrap(true);
    info->setMargin(24);
    window.setCentralWidget(info);
    window.resize(788, 410);
    window.show();
    return app.exec();
}
