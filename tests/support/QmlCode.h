#pragma once

// The code of a QML file with its comments and, unless asked to keep them, the contents of its
// string literals blanked out, for the tests that read the app's QML.

#include <QByteArray>

namespace pm::test {

// Blanks out comments and (unless `keepStrings`) the contents of string literals, keeping line
// breaks, so that a word in a comment or a text never counts as code.
inline QByteArray codeOnly(const QByteArray &in, bool keepStrings = false)
{
    QByteArray out = in;
    enum { code, line, block, string } state = code;
    char quote = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char c = out[i];
        const char next = i + 1 < out.size() ? out[i + 1] : 0;
        switch (state) {
        case code:
            if (c == '/' && next == '/')
                state = line;
            else if (c == '/' && next == '*')
                state = block;
            else if (c == '"' || c == '\'' || c == '`') {
                state = string;
                quote = c;
                continue;
            } else
                continue;
            out[i] = ' ';
            break;
        case line:
            if (c == '\n')
                state = code;
            else
                out[i] = ' ';
            break;
        case block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = code;
            } else if (c != '\n')
                out[i] = ' ';
            break;
        case string:
            if (c == '\\' && next != 0) {
                if (!keepStrings)
                    out[i] = out[i + 1] = ' ';
                ++i;
            } else if (c == quote)
                state = code;
            else if (c != '\n' && !keepStrings)
                out[i] = ' ';
            break;
        }
    }
    return out;
}

} // namespace pm::test
