// The formatting and control codes of DXF texts, turned into plain text and back.
#pragma once

#include <QString>
#include <QStringView>

namespace plat::cad {

/// Plain text of MTEXT content: "\P" and "\X" become line breaks, "\~" a no-break space, "\\",
/// "\{" and "\}" the characters, "\S1^2;" style stacks "1/2"; font, height, colour, width and
/// other formatting codes and the grouping braces are dropped. TEXT control codes ("%%d" etc.)
/// are replaced as textCodesToPlain() does.
/// \note thread safe
QString mtextToPlain(QStringView content);

/// MTEXT content that shows `text` as typed: backslashes and braces escaped, line breaks as "\P".
/// \note thread safe
QString plainToMText(QStringView text);

/// Plain text of one-line TEXT content: "%%d" a degree sign, "%%p" a plus-minus sign, "%%c" a
/// diameter sign, "%%%" a percent sign, "%%nnn" the character nnn; the underline and overline
/// toggles "%%u" and "%%o" are dropped.
/// \note thread safe
QString textCodesToPlain(QStringView content);

} // namespace plat::cad
