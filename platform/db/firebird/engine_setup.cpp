// Sets up the process so that the embedded Firebird engine can share database files.
#include "platform/db/engine.h"

#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::db {

namespace {

// Debian's Firebird 3 root, whose files our private configuration links to.
constexpr const char* kDebianRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
constexpr const char* kMarker = "# KELB7 embedded engine configuration";
const char* const kLinkedEntries[] = {"firebird.msg", "plugins", "plugins.conf", "lib", "UDF"};
// The engine refuses character-set modules reached through a symbolic link, so these are copied.
const char* const kCopiedIntlFiles[] = {"libfbintl.so", "fbintl.conf"};

std::once_flag gOnce;
QString gConfigDir;
QString gLockDir;

bool isOurConfig(const QString& dir) {
    QFile f(dir + QStringLiteral("/firebird.conf"));
    return f.open(QIODevice::ReadOnly) && f.readLine().trimmed() == kMarker;
}

void ensureLink(const QString& target, const QString& link) {
    const QFileInfo info(link);
    if (info.isSymLink() && info.symLinkTarget() == target)
        return;
    if (info.exists() || info.isSymLink())
        QFile::remove(link);
    // Another process may create the same link at the same moment: only a wrong result counts.
    if (!QFile::link(target, link) && QFileInfo(link).symLinkTarget() != target)
        throw IoError(QStringLiteral("Could not create the Firebird configuration link %1").arg(link));
}

void copyFile(const QString& source, const QString& target) {
    const QFileInfo src(source);
    const QFileInfo dst(target);
    if (dst.exists() && !dst.isSymLink() && dst.size() == src.size() &&
        dst.lastModified() >= src.lastModified())
        return;
    // Copy beside the target and rename, so a process loading the module never sees half a file.
    const QString part = target + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    if (!QFile::copy(source, part) || !(QFile::remove(target) || !QFileInfo::exists(target)) ||
        !QFile::rename(part, target)) {
        QFile::remove(part);
        if (!QFileInfo::exists(target))
            throw IoError(QStringLiteral("Could not copy %1 to the Firebird configuration").arg(source));
    }
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return;
    existing.close();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
        throw IoError(QStringLiteral("Could not write the Firebird configuration file %1").arg(path));
}

// The folder of our engine set-up. Every process of the user must find the same one whatever its
// session environment says (XDG_RUNTIME_DIR, TMPDIR differ between a desktop session, a terminal
// and a service): two engines with different lock folders would both open a file, each believing
// it coordinates the other, and corrupt it. So the name is fixed, and the folder must be a real
// folder owned by the user and closed to others.
QString setupDir() {
    const QByteArray dir = "/tmp/kelb7-firebird-" + QByteArray::number(getuid());
    ::mkdir(dir.constData(), 0700);
    struct stat info {};
    if (::lstat(dir.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        throw IoError(
            QStringLiteral("The folder %1 is not a private folder of this user").arg(QFile::decodeName(dir)));
    return QFile::decodeName(dir);
}

void setUp() {
    const QString presetRoot = qEnvironmentVariable("FIREBIRD");
    const QString presetLock = qEnvironmentVariable("FIREBIRD_LOCK");
    if (!presetRoot.isEmpty() && !presetLock.isEmpty() && isOurConfig(presetRoot)) {
        // Started by one of our programs: join its engine set-up.
        gConfigDir = presetRoot;
        gLockDir = presetLock;
        return;
    }

    const QString root = setupDir();
    const QString lock = root + QStringLiteral("/lock");
    if (!QDir().mkpath(lock))
        throw IoError(QStringLiteral("Could not create the Firebird lock folder %1").arg(lock));

    for (const char* entry : kLinkedEntries)
        ensureLink(QString::fromLatin1(kDebianRoot) + u'/' + QLatin1String(entry),
                   root + u'/' + QLatin1String(entry));
    const QString intl = root + QStringLiteral("/intl");
    if (QFileInfo(intl).isSymLink())
        QFile::remove(intl);
    if (!QDir().mkpath(intl))
        throw IoError(QStringLiteral("Could not create the Firebird folder %1").arg(intl));
    for (const char* file : kCopiedIntlFiles)
        copyFile(QString::fromLatin1(kDebianRoot) + QStringLiteral("/intl/") + QLatin1String(file),
                 intl + u'/' + QLatin1String(file));
    // SuperClassic lets several processes open one file through the shared lock folder;
    // Debian's default (Super) opens it exclusively. External tables may reach this one private
    // folder and nothing else (the write benchmark measures them against our writer).
    const QString external = root + QStringLiteral("/external");
    if (!QDir().mkpath(external))
        throw IoError(QStringLiteral("Could not create the Firebird folder %1").arg(external));
    writeFile(root + QStringLiteral("/firebird.conf"),
              QByteArray(kMarker) + "\nServerMode = SuperClassic\nExternalFileAccess = Restrict " +
                  QFile::encodeName(external) + "\n");
    writeFile(root + QStringLiteral("/databases.conf"), QByteArray("# no aliases\n"));

    gConfigDir = root;
    gLockDir = lock;
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
}

} // namespace

void prepareEngine() {
    std::call_once(gOnce, setUp);
}

QString engineConfigDir() {
    prepareEngine();
    return gConfigDir;
}

QString engineLockDir() {
    prepareEngine();
    return gLockDir;
}

QString engineExternalFileDir() {
    prepareEngine();
    return gConfigDir + QStringLiteral("/external");
}

QProcessEnvironment childProcessEnvironment(QProcessEnvironment base) {
    prepareEngine();
    base.insert(QStringLiteral("FIREBIRD"), gConfigDir);
    base.insert(QStringLiteral("FIREBIRD_LOCK"), gLockDir);
    return base;
}

} // namespace plat::db
