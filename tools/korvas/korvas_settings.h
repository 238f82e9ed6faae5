// The deployment settings of the migration tool: the administrator accounts of the two servers.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace korvas {

/// Environment variables that override the configuration file.
inline constexpr const char* kUser25Variable = "KORVAS_USER_25";
inline constexpr const char* kPassword25Variable = "KORVAS_PASSWORD_25";
inline constexpr const char* kUser50Variable = "KORVAS_USER_50";
inline constexpr const char* kPassword50Variable = "KORVAS_PASSWORD_50";
/// Environment variable naming the configuration file (default: KELB7/korvas.conf in the user's
/// configuration folder).
inline constexpr const char* kConfigVariable = "KORVAS_CONFIG";

/// The administrator accounts gbak logs in with. Passwords are secrets: they go to gbak through its
/// environment only and are never written to any output.
struct KorvasSettings {
    QString User25 = QStringLiteral("SYSDBA");
    QString Pass25 = QStringLiteral("rkvnpwdoz");
    QString User50 = QStringLiteral("SYSDBA");
    QString Pass50 = QStringLiteral("Tq9%kWv3&hNj");
};

/// The configuration file `env` names through KORVAS_CONFIG, or the default one under
/// XDG_CONFIG_HOME (or HOME/.config).
QString korvasConfigPath(const QProcessEnvironment& env);

/// The settings: the defaults, then the configuration file when it exists, then the non-empty
/// environment variables of `env`. The file holds "key = value" lines (keys User25, Password25,
/// User50, Password50, any case; "#" starts a comment line).
/// Throws plat::Error when the file can be read by its group or by others, cannot be read, or holds
/// a line it does not understand; the message never holds a value from the file.
KorvasSettings loadKorvasSettings(const QProcessEnvironment& env);

} // namespace korvas
