// Reads the migration tool's accounts from its protected configuration file and the environment.
#include "korvas_settings.h"

#include "platform/error.h"

#include <QFile>
#include <QFileInfo>

namespace korvas {

// Builds the tool's account settings in layers: built-in defaults, then the configuration file,
// then environment variables. This function picks the file's path, and an empty variable counts as
// unset: with only HOME set to "/home/user" it gives "/home/user/.config/KELB7/korvas.conf". The
// file must pass a permission check before it is read, and a line that cannot be understood stops
// the load with an exception.
QString korvasConfigPath(const QProcessEnvironment& env) {
    const QString named = env.value(QString::fromLatin1(kConfigVariable));
    if (!named.isEmpty())
        return named;
    QString base = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = env.value(QStringLiteral("HOME")) + QStringLiteral("/.config");
    return base + QStringLiteral("/KELB7/korvas.conf");
}

namespace {

// A missing file is no error, even when KORVAS_CONFIG names it; the defaults then stand. If a key
// appears twice, the later line wins.
void readConfigFile(const QString& path, KorvasSettings& settings) {
    const QFileInfo info(path);
    if (!info.exists())
        return;
    // The file holds administrator passwords: anyone but its owner reading it is a leak.
    const QFileDevice::Permissions shared =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // One shared bit is enough to refuse the file: mode 600 passes, 640 does not.
    if (info.permissions() & shared)
        throw plat::Error(QStringLiteral("Configuration file %1 can be read or changed by other users; "
                                         "make it readable by its owner only (chmod 600).")
                              .arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw plat::IoError(
            QStringLiteral("Cannot read the configuration file %1: %2").arg(path, file.errorString()));
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        // The empty piece after the last line end is skipped here too. A "#" further along a line
        // belongs to the value.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first "=" separates, so a password may contain one: "Password50 = a=b" gives
        // "a=b". Without any "=" the key stays empty, matches no name and ends in the error below.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (key == QLatin1String("user25"))
            settings.User25 = value;
        else if (key == QLatin1String("password25"))
            settings.Pass25 = value;
        else if (key == QLatin1String("user50"))
            settings.User50 = value;
        else if (key == QLatin1String("password50"))
            settings.Pass50 = value;
        else // name the line only: a mistyped key may be followed by a password
            throw plat::Error(QStringLiteral("Configuration file %1, line %2: expected User25, Password25, "
                                             "User50 or Password50 = value.")
                                  .arg(path)
                                  .arg(i + 1));
    }
}

// An empty variable leaves the value alone, so the environment can replace a setting but not blank
// it.
void override(const QProcessEnvironment& env, const char* variable, QString& value) {
    const QString given = env.value(QString::fromLatin1(variable));
    if (!given.isEmpty())
        value = given;
}

} // namespace

KorvasSettings loadKorvasSettings(const QProcessEnvironment& env) {
    KorvasSettings settings;
    // The file is read first so that the variables win. It is read even if all four variables are
    // set, so a bad file still stops the tool.
    readConfigFile(korvasConfigPath(env), settings);
    override(env, kUser25Variable, settings.User25);
    override(env, kPassword25Variable, settings.Pass25);
    override(env, kUser50Variable, settings.User50);
    override(env, kPassword50Variable, settings.Pass50);
    return settings;
}

} // namespace korvas
