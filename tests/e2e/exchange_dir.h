#pragma once
// A scratch directory holding the two exchange files, seen from the controller's side or the
// bench's, and the two programs under test started against it.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

struct SensorInputs {
    int port = 0;
    int left = 0, right = 0, bottom = 0, top = 0;  // CDAS1 to CDAS4
};

class ExchangeDir {
public:
    ExchangeDir();

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }

    // inp.txt as the bench leaves it, or nothing while it is missing or not in its five-line form.
    std::optional<SensorInputs> inputs() const;
    // Replaces inp.txt whole, as the bench does; and, as the bench does in every cycle, replaces
    // it again with the same text every 10 ms while events are processed.
    bool writeInputs(const QByteArray& text) const;
    bool writeInputs(const SensorInputs&) const;

    // out.txt's text, or a null array while there is none; taking it deletes it, as the bench does.
    QByteArray output() const;
    QByteArray takeOutput() const;

    // Copies the bench beside the exchange files and starts it offscreen.
    bool startBench(QProcess&) const;
    // Starts the C++ example controller, or `command` (a program and its first arguments),
    // with this directory as its last argument.
    void startFollower(QProcess&) const;
    void startFollower(QProcess&, const QStringList& command) const;

private:
    QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    bool replaceInputs(const QByteArray& text) const;
    QTemporaryDir dir_;
    mutable QByteArray lastInputs_;
    mutable QTimer rewrite_;
};

// Stops a process started by a test, politely first.
void stop(QProcess&);
