// The service query over systemd unit files; no running systemd is needed.
#include "service_query.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QTextStream>

#include <algorithm>

namespace vendrel {

namespace {

// Answers a service configuration query from unit files on disk, in the text layout of the Windows
// sc tool. runServiceQuery checks the command and formats the answer; queryServiceConfig picks a
// unit, reads its file and then its drop-ins into one ServiceConfig. The order of the unit folders
// matters throughout, because the first folder holding a file name hides that name in later ones.
// An empty service name in the result means that no unit was found.
constexpr const char* kUnitSuffix = ".service";

// Masked units stay in the map with their flag instead of being left out, since their entry is
// what blocks the same name in later folders.
struct UnitFile {
    QString path;
    bool masked = false;
};

// A unit linked to /dev/null is masked: systemd will not start it, and it hides the same name in
// later folders.
bool isMasked(const QFileInfo& info) {
    if (info.isSymLink() && info.symLinkTarget() == QLatin1String("/dev/null"))
        return true;
    return info.absoluteFilePath() == QLatin1String("/dev/null");
}

// Unit files by name; the first folder that holds a name wins, as in systemd's search order.
QMap<QString, UnitFile> listUnits(const QStringList& folders) {
    QMap<QString, UnitFile> units;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        // System also lists dangling links, which must surface as unreadable units.
        const QFileInfoList entries =
            dir.entryInfoList({QStringLiteral("*.service")}, QDir::Files | QDir::System, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // With a masked firebird3.0.service in the first folder and a real one in the third,
            // the masked entry stays and the real one is never considered.
            if (units.contains(entry.fileName()))
                continue;
            units.insert(entry.fileName(), UnitFile{entry.absoluteFilePath(), isMasked(entry)});
        }
    }
    return units;
}

// Enabled means some target wants or requires the unit: a link of its name in a ".wants" or
// ".requires" folder.
bool isEnabled(const QString& unitName, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        const QFileInfoList subs = dir.entryInfoList(
            {QStringLiteral("*.wants"), QStringLiteral("*.requires")}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& sub : subs) {
            // Only the link's name counts, not where it points. exists() follows the link, so
            // isSymLink() is needed to accept one whose target is gone.
            const QFileInfo link(sub.absoluteFilePath() + QLatin1Char('/') + unitName);
            if (link.exists() || link.isSymLink())
                return true;
        }
    }
    return false;
}

// Joins continued lines before anything is parsed, so a long ExecStart reaches applyUnitFile as
// one line. Throws when the file cannot be opened, which is also how a dangling unit link shows
// up.
QStringList readLogicalLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw plat::IoError(QStringLiteral("Cannot read the unit file %1: %2").arg(path, file.errorString()));
    QTextStream in(&file);
    QStringList lines;
    QString pending;
    while (!in.atEnd()) {
        QString line = in.readLine();
        // A trailing backslash continues the setting on the next line.
        if (line.endsWith(QLatin1Char('\\'))) {
            line.chop(1);
            // The backslash becomes a space, so the last word of this line and the first of the
            // next do not run together.
            pending += line + QLatin1Char(' ');
            continue;
        }
        lines << pending + line;
        pending.clear();
    }
    // A file that ends on a continued line still yields the text gathered so far.
    if (!pending.isEmpty())
        lines << pending;
    return lines;
}

// Applies one unit file or drop-in to `config`. An empty ExecStart= resets the earlier ones.
void applyUnitFile(const QString& path, ServiceConfig& config) {
    // The section starts empty for each file, so a drop-in needs its own "[Service]" header before
    // its ExecStart counts. Values replace what earlier files set.
    QString section;
    for (const QString& raw : readLogicalLines(path)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        if (section == QLatin1String("Unit") && key == QLatin1String("Description")) {
            config.displayName = value;
        } else if (section == QLatin1String("Service") && key == QLatin1String("ExecStart")) {
            // Prefixes such as "-" (ignore failure) or "@" do not belong to the program path.
            qsizetype skip = 0;
            // Several prefixes may stand together: "-@/usr/sbin/fbguard" becomes
            // "/usr/sbin/fbguard". The program's arguments stay in the value.
            while (skip < value.size() && QStringLiteral("@-:+!").contains(value.at(skip)))
                ++skip;
            // Assigning rather than appending means the last ExecStart wins, and an empty one
            // clears the path.
            config.binaryPathName = value.mid(skip).trimmed();
        }
    }
}

// Collects the "*.conf" files from the unit's ".d" folder under each unit folder. As with units, a
// file name found in an earlier folder hides the same name later on.
QStringList dropInFiles(const QString& unitName, const QStringList& folders) {
    QMap<QString, QString> byName;
    for (const QString& folder : folders) {
        const QDir dir(folder + QLatin1Char('/') + unitName + QStringLiteral(".d"));
        if (!dir.exists())
            continue;
        for (const QFileInfo& entry :
             dir.entryInfoList({QStringLiteral("*.conf")}, QDir::Files | QDir::System))
            if (!byName.contains(entry.fileName()))
                byName.insert(entry.fileName(), entry.absoluteFilePath());
    }
    return byName.values(); // QMap keeps them in name order, the order systemd applies them
}

// Names with "@" are templates or their instances, not plain services, so they cannot stand for
// the default instance.
bool isServerUnit(const QString& fileName) {
    return fileName.startsWith(QLatin1String("firebird"), Qt::CaseInsensitive) &&
           !fileName.contains(QLatin1Char('@'));
}

} // namespace

QStringList ServiceQuerySettings::defaultUnitFolders() {
    return {QStringLiteral("/etc/systemd/system"), QStringLiteral("/run/systemd/system"),
            QStringLiteral("/lib/systemd/system"), QStringLiteral("/usr/lib/systemd/system")};
}

ServiceQuerySettings ServiceQuerySettings::fromEnvironment() {
    const QString path =
        QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(kUnitPathVariable));
    ServiceQuerySettings settings;
    // A set variable replaces the default folders instead of adding to them. Empty parts are
    // dropped: "/a::/b" gives two folders.
    settings.unitFolders =
        path.isEmpty() ? defaultUnitFolders() : path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return settings;
}

// The default instance name selects among the installed Firebird units; any other name must match
// a unit file exactly, in its own case.
ServiceConfig queryServiceConfig(const QString& serviceName, const ServiceQuerySettings& settings) {
    const QMap<QString, UnitFile> units = listUnits(settings.unitFolders);
    QString chosen;
    if (serviceName.compare(QLatin1String(kDefaultInstanceName), Qt::CaseInsensitive) == 0) {
        QStringList candidates;
        // The map iterates in name order, so the candidates start out sorted by name.
        for (auto it = units.cbegin(); it != units.cend(); ++it)
            if (!it->masked && isServerUnit(it.key()))
                candidates << it.key();
        // Several installed servers: the one that starts at boot is the default instance.
        std::stable_sort(candidates.begin(), candidates.end(), [&](const QString& a, const QString& b) {
            return isEnabled(a, settings.unitFolders) && !isEnabled(b, settings.unitFolders);
        });
        if (!candidates.isEmpty())
            chosen = candidates.first();
    } else {
        // "cron" and "cron.service" both look up "cron.service".
        const QString name = serviceName.endsWith(QLatin1String(kUnitSuffix))
                                 ? serviceName
                                 : serviceName + QLatin1String(kUnitSuffix);
        if (units.contains(name) && !units.value(name).masked)
            chosen = name;
    }

    ServiceConfig config;
    if (chosen.isEmpty())
        return config;
    // The unit file comes first and the drop-ins after it, so that a drop-in can override its
    // settings. Reversing the order would undo them.
    applyUnitFile(units.value(chosen).path, config);
    for (const QString& dropIn : dropInFiles(chosen, settings.unitFolders))
        applyUnitFile(dropIn, config);
    // Filled only once all files have been read, with the suffix cut off: "firebird3.0.service"
    // becomes "firebird3.0".
    config.serviceName = chosen.left(chosen.size() - qsizetype(qstrlen(kUnitSuffix)));
    config.startType = isEnabled(chosen, settings.unitFolders) ? QStringLiteral("2   AUTO_START")
                                                               : QStringLiteral("3   DEMAND_START");
    return config;
}

QString runServiceQuery(const QStringList& arguments, const ServiceQuerySettings& settings) {
    if (arguments.size() != 2 || arguments.at(0).compare(QLatin1String("qc"), Qt::CaseInsensitive) != 0)
        throw plat::Error(
            QStringLiteral("Unknown service query command: %1").arg(arguments.join(QLatin1Char(' '))));
    const ServiceConfig config = queryServiceConfig(arguments.at(1), settings);
    // A service that is not installed is a normal answer in text form, whereas a wrong command or
    // an unreadable unit file throws.
    if (config.serviceName.isEmpty())
        return QStringLiteral(
                   "[SC] OpenService FAILED: the service %1 is not installed (no unit file in %2).\n")
            .arg(arguments.at(1), settings.unitFolders.join(QStringLiteral(", ")));
    // The four values go into a single arg call, which fills all places in one pass. Chained calls
    // could replace a "%1" that a unit's own text contains.
    return QStringLiteral("[SC] QueryServiceConfig SUCCESS\n"
                          "\n"
                          "SERVICE_NAME: %1\n"
                          "        START_TYPE         : %2\n"
                          "        BINARY_PATH_NAME   : %3\n"
                          "        DISPLAY_NAME       : %4\n")
        .arg(config.serviceName, config.startType, config.binaryPathName, config.displayName);
}

} // namespace vendrel
