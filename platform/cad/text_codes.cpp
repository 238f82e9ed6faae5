// The formatting and control codes of DXF texts, turned into plain text and back.
#include "platform/cad/text_codes.h"

namespace plat::cad {

QString textCodesToPlain(QStringView content) {
    QString out;
    out.reserve(content.size());
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (content[i] != u'%' || i + 2 >= content.size() || content[i + 1] != u'%') {
            out += content[i];
            continue;
        }
        const QChar code = content[i + 2].toLower();
        if (code == u'd') {
            out += QChar(0x00B0);
        } else if (code == u'p') {
            out += QChar(0x00B1);
        } else if (code == u'c') {
            out += QChar(0x2300);
        } else if (code == u'%') {
            out += u'%';
        } else if (code == u'u' || code == u'o' || code == u'k') {
            // Underline, overline and strike-through toggles: formatting only.
        } else if (code.isDigit()) {
            qsizetype j = i + 2;
            int value = 0;
            while (j < content.size() && j < i + 5 && content[j].isDigit())
                value = value * 10 + content[j++].digitValue();
            if (value > 0 && value < 256)
                out += QChar(value);
            i = j - 1;
            continue;
        } else {
            out += content[i];
            continue;
        }
        i += 2;
    }
    return out;
}

QString mtextToPlain(QStringView content) {
    QString out;
    out.reserve(content.size());
    const qsizetype n = content.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = content[i];
        if (c == u'{' || c == u'}')
            continue;
        if (c != u'\\' || i + 1 >= n) {
            out += c;
            continue;
        }
        const QChar code = content[++i];
        switch (code.unicode()) {
        case 'P':
        case 'X':
        case 'N':
            out += u'\n';
            break;
        case '~':
            out += QChar(0x00A0);
            break;
        case '\\':
        case '{':
        case '}':
            out += code;
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            break; // underline, overline, strike-through toggles
        case 'S': {
            // Stacked fraction: "\Snum^den;", "\Snum/den;" or "\Snum#den;" up to the semicolon.
            const qsizetype end = content.indexOf(u';', i + 1);
            const QStringView stack = content.mid(i + 1, (end < 0 ? n : end) - i - 1);
            for (const QChar s : stack)
                out += (s == u'^' || s == u'#') ? QChar(u'/') : s;
            i = end < 0 ? n : end;
            break;
        }
        default: {
            // Formatting codes with an argument that runs to the next semicolon (\f, \F, \H, \W,
            // \Q, \T, \A, \C, \c, \p); an unknown code shows as written.
            static const QString withArgument = QStringLiteral("fFHWQTACcp");
            if (withArgument.contains(code)) {
                const qsizetype end = content.indexOf(u';', i + 1);
                i = end < 0 ? n : end;
            } else {
                out += u'\\';
                out += code;
            }
            break;
        }
        }
    }
    return textCodesToPlain(out);
}

QString plainToMText(QStringView text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += c;
        } else if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\\P");
        } else if (c == u'\n') {
            out += QStringLiteral("\\P");
        } else if (c == u'%' && i + 1 < text.size() && text[i + 1] == u'%') {
            // "%%" starts a control code in CAD programs; "%%%" is one percent sign.
            out += QStringLiteral("%%%");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace plat::cad
