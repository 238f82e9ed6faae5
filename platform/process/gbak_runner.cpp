// Runs gbak for a backup or a restore so that the target's name only ever holds a complete file.
#include "platform/process/gbak_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <signal.h>

namespace plat::process {

namespace {

const QString kPartialMark = QStringLiteral(".part-");

// gbak takes every argument that starts with "-" for a switch of its own.
QString pathArgument(const QString& path) {
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

bool processRuns(qint64 pid) {
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool renameTo(const QString& from, const QString& to, bool replace, QString& reason) {
    if (!replace) {
        // A rename that never replaces: a file made meanwhile under the target's name stays.
        if (QFile::rename(from, to))
            return true;
        reason = QFileInfo::exists(to) ? QStringLiteral("the file exists") : QStringLiteral("rename failed");
        return false;
    }
    // rename() replaces the target in one step: there is always either the old or the new file.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

// A file gbak was writing when its run was killed stays for good otherwise: each run has its own
// name, so no later run replaces it.
void removeStaleGbakPartials(const QString& folderPath, const QString& filter) {
    if (filter.isEmpty() || folderPath.isEmpty())
        return;
    const QDir folder(folderPath);
    for (const QString& name : folder.entryList({filter}, QDir::Files | QDir::Hidden)) {
        const qsizetype mark = name.lastIndexOf(kPartialMark);
        if (mark < 0)
            continue;
        bool ok = false;
        const qint64 pid = name.mid(mark + kPartialMark.size()).toLongLong(&ok);
        if (ok && (pid == QCoreApplication::applicationPid() || !processRuns(pid)))
            QFile::remove(folder.filePath(name));
    }
}

QString gbakPartialFile(const QString& target) {
    return target + kPartialMark + QString::number(QCoreApplication::applicationPid());
}

QString gbakFailure(const GbakResult& result, const QString& target, const QString& unrenamed) {
    switch (result.end) {
    case GbakEnd::Succeeded:
        return {};
    case GbakEnd::FailedToStart:
    case GbakEnd::Failed:
        return result.run.outcome == Outcome::Finished
                   ? QStringLiteral("gbak ended with exit code %1").arg(result.run.exitCode)
                   : result.run.errorText;
    case GbakEnd::WroteNoFile:
        return QStringLiteral("gbak ended with exit code 0 but wrote no file");
    case GbakEnd::NotRenamed:
        return unrenamed + QStringLiteral(" could not be renamed to ") + target +
               QStringLiteral("; it is kept as ") + result.partialFile;
    }
    return {};
}

GbakResult runGbak(const GbakRequest& request, const LineSink& onLine, plat::Feedback* feedback) {
    GbakResult result;
    removeStaleGbakPartials(QFileInfo(request.target).absolutePath(), request.stalePartials);
    result.partialFile = gbakPartialFile(request.target);
    QFile::remove(result.partialFile);

    ProcessRequest run;
    run.program = request.program;
    run.arguments = {request.mode == GbakMode::Backup ? QStringLiteral("-b") : QStringLiteral("-c"),
                     QStringLiteral("-v")};
    run.arguments += request.options;
    run.arguments << pathArgument(request.source) << pathArgument(result.partialFile);
    run.environment = request.environment;
    run.removedVariables = request.removedVariables;
    run.credentials = request.credentials;
    result.run = runProcess(
        run,
        [&](const QString& line, Channel channel) {
            if (channel == Channel::StandardError)
                result.errorLines << line;
            if (onLine)
                onLine(line, channel);
        },
        feedback);

    if (!result.run.succeeded()) {
        QFile::remove(result.partialFile);
        result.end = result.run.outcome == Outcome::FailedToStart ? GbakEnd::FailedToStart : GbakEnd::Failed;
        return result;
    }
    if (!QFileInfo(result.partialFile).isFile()) {
        result.end = GbakEnd::WroteNoFile;
        return result;
    }
    if (!renameTo(result.partialFile, request.target, request.replaceTarget, result.renameError)) {
        result.end = GbakEnd::NotRenamed;
        return result;
    }
    result.end = GbakEnd::Succeeded;
    return result;
}

} // namespace plat::process
