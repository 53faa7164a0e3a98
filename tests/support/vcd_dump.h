#pragma once
// A value change dump read back for tests, as GTKWave's own tools write it: vcd2fst converts the
// file under test to GTKWave's FST format and fst2vcd writes it out again, so that what is
// checked is what GTKWave read, not the file's own text. Signals are found by their full name
// ("bench.in.home-o"); a value is asked for at a time.

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

namespace tb::test {

class VcdDump {
public:
    struct Signal {
        QString kind;  // wire, string, ...
        int width = 0;
        QString id;
    };

    // GTKWave's converters, or empty when they are not installed.
    static bool converterInstalled() {
        return !QStandardPaths::findExecutable("vcd2fst").isEmpty() && !QStandardPaths::findExecutable("fst2vcd").isEmpty();
    }

    // The file as GTKWave reads it: through vcd2fst and fst2vcd. On failure, why in *why.
    static std::optional<VcdDump> throughGtkwave(const QString& vcdPath, QString* why) {
        QTemporaryDir dir;
        const QString fst = dir.filePath("dump.fst");
        QProcess toFst;
        toFst.setProcessChannelMode(QProcess::MergedChannels);
        toFst.start("vcd2fst", {vcdPath, fst});
        toFst.waitForFinished(60000);
        if (toFst.exitStatus() != QProcess::NormalExit || toFst.exitCode() != 0) {
            *why = "vcd2fst: " + QString::fromUtf8(toFst.readAll());
            return std::nullopt;
        }
        QProcess back;
        back.start("fst2vcd", {fst});
        back.waitForFinished(60000);
        if (back.exitStatus() != QProcess::NormalExit || back.exitCode() != 0) {
            *why = "fst2vcd: " + QString::fromUtf8(back.readAllStandardError());
            return std::nullopt;
        }
        return parse(back.readAllStandardOutput(), why);
    }

    // The text of a dump, as fst2vcd writes it.
    static std::optional<VcdDump> parse(const QByteArray& text, QString* why) {
        VcdDump d;
        const QList<QByteArray> tokens = text.simplified().split(' ');
        QStringList scopes;
        qint64 time = 0;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const QByteArray& t = tokens[i];
            const auto next = [&] { return i + 1 < tokens.size() ? QString::fromLatin1(tokens[++i]) : QString(); };
            if (t == "$scope") {
                next();
                scopes << next();
            } else if (t == "$upscope") {
                scopes.removeLast();
            } else if (t == "$var") {
                Signal s;
                s.kind = next();
                s.width = next().toInt();
                s.id = next();
                d.signals_[(scopes + QStringList{next()}).join('.')] = s;
            } else if (t.startsWith('$')) {
                // A section's words up to its $end are not values ($date, $version, ...), except
                // those of $dumpvars.
                if (t != "$dumpvars" && t != "$end" && t != "$enddefinitions")
                    while (i + 1 < tokens.size() && tokens[i + 1] != "$end") ++i;
            } else if (t.startsWith('#')) {
                time = t.mid(1).toLongLong();
            } else if (t.startsWith('b') || t.startsWith('s') || t.startsWith('r')) {
                const QString value = QString::fromLatin1(t);
                d.changes_[next()].push_back({time, value});
            } else if (!t.isEmpty()) {
                d.changes_[QString::fromLatin1(t.mid(1))].push_back({time, QString(QChar(t[0]))});
            }
        }
        if (d.signals_.isEmpty()) {
            *why = "no signals in the dump";
            return std::nullopt;
        }
        return d;
    }

    const QMap<QString, Signal>& declared() const { return signals_; }

    // The signal's value at `time` as written: "0", "1", "x", "b0101", "stext"; empty before
    // its first value or for a signal that is not there.
    QString rawAt(const QString& name, qint64 time) const {
        const auto s = signals_.find(name);
        if (s == signals_.end()) return {};
        QString value;
        for (const auto& [t, v] : changes_.value(s->id)) {
            if (t > time) break;
            value = v;
        }
        return value;
    }
    // A wire's value as a number; -1 for x or none.
    qint64 numberAt(const QString& name, qint64 time) const {
        const QString raw = rawAt(name, time);
        if (raw == "0" || raw == "1") return raw.toLongLong();
        bool ok = false;
        const qint64 n = raw.startsWith('b') ? raw.mid(1).toLongLong(&ok, 2) : 0;
        return ok ? n : -1;
    }
    // A string's value, its escapes (\xHH, \ooo, \" ...) undone, as UTF-8.
    QString textAt(const QString& name, qint64 time) const {
        const QByteArray raw = rawAt(name, time).toLatin1().mid(1);
        QByteArray bytes;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                bytes += raw[i];
            } else if (raw[i + 1] == 'x') {
                bytes += char(raw.mid(i + 2, 2).toInt(nullptr, 16));
                i += 3;
            } else if (raw[i + 1] >= '0' && raw[i + 1] <= '7') {
                bytes += char(raw.mid(i + 1, 3).toInt(nullptr, 8));
                i += 3;
            } else {
                static const QMap<char, char> kNamed{{'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'a', '\a'},
                                                     {'b', '\b'}, {'f', '\f'}, {'v', '\v'}};
                bytes += kNamed.value(raw[i + 1], raw[i + 1]);
                i += 1;
            }
        }
        return QString::fromUtf8(bytes);
    }
    // Every time at which the signal was given a value.
    std::vector<qint64> changeTimes(const QString& name) const {
        std::vector<qint64> times;
        for (const auto& change : changes_.value(signals_.value(name).id)) times.push_back(change.first);
        return times;
    }

private:
    QMap<QString, Signal> signals_;
    QMap<QString, std::vector<std::pair<qint64, QString>>> changes_;  // by id
};

}  // namespace tb::test
