#pragma once
// What the controller prints, in controller.log within a fixed size: the first kHeadBytes of it,
// then one line that says how many bytes were left out, then the last kTailBytes. A controller
// that prints without end cannot fill the disk the run writes its own files to. The head is
// written as it comes; the tail, kept in memory, when the log is closed.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

namespace tb::run {

class ControllerLog {
public:
    static constexpr qint64 kHeadBytes = 4 * 1024 * 1024;
    static constexpr qint64 kTailBytes = 4 * 1024 * 1024;

    explicit ControllerLog(qint64 headBytes = kHeadBytes, qint64 tailBytes = kTailBytes)
        : headBytes_(headBytes), tailBytes_(tailBytes) {}

    // Creates, or empties, `name` in `directory`; a link or a FIFO in its place is refused.
    bool open(const QString& directory, const QString& name, QString* why);
    bool isOpen() const { return file_.isOpen(); }

    void append(QByteArrayView output);
    // Writes the tail and closes the file. False when anything could not be written.
    bool close();
    QString errorString() const { return error_; }

    // The last `count` lines printed, for a report.
    QStringList lastLines(int count) const;

private:
    void write(QByteArrayView bytes);

    const qint64 headBytes_, tailBytes_;
    QFile file_;
    qint64 printed_ = 0;  // bytes appended in all
    QByteArray tail_;     // the last tailBytes_ or more of them
    QString error_;
};

}  // namespace tb::run
