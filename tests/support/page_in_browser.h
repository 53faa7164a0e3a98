#pragma once
// A page looked at in headless Chromium, as a reader sees it: scripts/lib/page_in_chromium.py
// loads it through the DevTools protocol, clicks the headers it is told to, and prints what the
// rendered page shows as JSON.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace tb::test {

struct Browser {
    QString chromium, python;
    bool found() const { return !chromium.isEmpty() && !python.isEmpty(); }
};

inline constexpr const char* kNoBrowser =
    "chromium or python3-websocket is not installed (scripts/install-deps.sh installs both): "
    "the page is not tested in a browser";

// Chromium, and a Python that can speak to it: the one on PATH, or Debian's own beside another.
inline Browser findBrowser() {
    Browser b;
    b.chromium = QStandardPaths::findExecutable("chromium");
    for (const QString& python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess p;
        p.start(python, {"-c", "import websocket"});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
            b.python = python;
            break;
        }
    }
    return b;
}

// What `script` saw of `page` after clicking each header of `clicks` in turn (and, on a report,
// after typing `typed` into its filter); empty with the reason in *error when it could not look.
inline QJsonObject lookAtPage(const Browser& b, const QString& script, const QString& page, const QStringList& clicks,
                              QString* error, const QString& typed = {}) {
    QStringList args{script, "--chromium", b.chromium};
    for (const QString& header : clicks) args << "--click" << header;
    if (!typed.isEmpty()) args << "--type" << typed;
    QProcess browser;
    browser.start(b.python, args << page);
    if (!browser.waitForFinished(120000) || browser.exitCode() != 0) {
        *error = QString::fromUtf8(browser.readAllStandardError());
        return {};
    }
    QJsonParseError parsed;
    const QJsonObject seen = QJsonDocument::fromJson(browser.readAllStandardOutput(), &parsed).object();
    if (parsed.error != QJsonParseError::NoError) *error = parsed.errorString();
    return seen;
}

inline QStringList texts(const QJsonValue& array) {
    QStringList list;
    for (const QJsonValue& v : array.toArray()) list << v.toString();
    return list;
}

}  // namespace tb::test
