#pragma once
// The window object with its real exchange files in a temporary program directory.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/fakes.h"

namespace tb::test {

struct FileBench {
    QTemporaryDir dir;
    ElementModel model;
    ExchangeFiles files{dir.path().toStdString()};
    ScriptedPump pump;
    Form1 form{model, files, pump};

    FileBench() {
        pump.tick = [this] { form.Tim_Timer(); };
        form.Form_Load();
        form.prologue();
    }
    QString path(const char* name) const { return dir.filePath(name); }
    void writeOut(const QByteArray& bytes) const {
        QFile f(path("out.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QByteArray inp() const {
        QFile f(path("inp.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QList<int> outToggles() const {
        QList<int> v;
        for (int i = 0; i < 4; ++i) v << model[Chk(i)].value;
        return v;
    }
    // Only inp.txt and out.txt may ever lie in the directory once a write has finished.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
};

}  // namespace tb::test
