#pragma once
// What a terminal shows after some output: the lines of its screen, for the cursor movements a
// progress board uses (carriage return, line feed, cursor up, clear to the end of the screen).

#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline QStringList screenAfter(const QString& output) {
    QStringList screen{QString()};
    qsizetype row = 0, column = 0;
    static const QRegularExpression escape(QStringLiteral("^\\x1b\\[(\\d*)([AJ])"));
    for (qsizetype i = 0; i < output.size(); ++i) {
        const QChar c = output[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            if (++row == screen.size()) screen << QString();
            column = 0;
        } else if (const auto m = escape.match(QStringView(output).mid(i)); m.hasMatch()) {
            if (m.captured(2) == "A") row = std::max<qsizetype>(0, row - std::max(1, m.captured(1).toInt()));
            else screen.erase(screen.begin() + row + 1, screen.end()), screen[row].truncate(column);
            i += m.capturedLength() - 1;
        } else {
            QString& line = screen[row];
            if (column < line.size()) line[column] = c;
            else line += c;
            ++column;
        }
    }
    while (!screen.isEmpty() && screen.last().isEmpty()) screen.removeLast();
    return screen;
}
