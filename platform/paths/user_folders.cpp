// The user's documents and configuration folders, overridable so tests run in a temporary home.
#include "platform/paths/user_folders.h"

#include <QFile>
#include <QStandardPaths>
#include <mutex>
#include <optional>

namespace plat::paths {

namespace {

// Finds the user's documents and settings folders: an override wins, otherwise QStandardPaths is
// asked. This mutex guards both overrides, so lookups, setters and clearers can run on different
// threads.
std::mutex gMutex;
// No value means the system is asked; a set but empty string is itself the answer.
std::optional<QString> gDocuments;
std::optional<QString> gConfig;

QString withoutTrailingSlash(QString path) {
    // Stopping at one character keeps the root "/" from becoming empty; "/home/a//" gives
    // "/home/a".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString documentsFolder() {
    {
        std::lock_guard lock(gMutex);
        if (gDocuments)
            return withoutTrailingSlash(*gDocuments);
    }
    return withoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void setDocumentsFolderOverride(const QString& path) {
    std::lock_guard lock(gMutex);
    gDocuments = path;
}

void clearDocumentsFolderOverride() {
    std::lock_guard lock(gMutex);
    gDocuments.reset();
}

QString configFolder() {
    {
        std::lock_guard lock(gMutex);
        // An override is the complete folder: "/KELB7" is not appended to it.
        if (gConfig)
            return withoutTrailingSlash(*gConfig);
    }
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty base stays empty; appending to it would name "/KELB7" in the file system root.
    return base.isEmpty() ? QString() : withoutTrailingSlash(base) + QStringLiteral("/KELB7");
}

void setConfigFolderOverride(const QString& path) {
    std::lock_guard lock(gMutex);
    gConfig = path;
}

void clearConfigFolderOverride() {
    std::lock_guard lock(gMutex);
    gConfig.reset();
}

void keepOwnerOnly(const QString& path) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The new set replaces all old bits, the owner's execute right included: 0755 becomes 0600,
    // while 0700 is left alone.
    if (QFile::exists(path) && (QFile::permissions(path) & others))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                        QFileDevice::WriteUser);
}

} // namespace plat::paths
