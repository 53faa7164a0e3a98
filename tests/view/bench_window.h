#pragma once
// A bench with its window, shown offscreen, after start-up, the prologue and one cycle. No
// timer runs, so nothing changes unless a test changes it.

#include <QAbstractButton>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/form1.h"
#include "app/qt_event_pump.h"
#include "link/exchange_files.h"
#include "ui/element_model.h"
#include "ui/view/form_window.h"

struct BenchWindow {
    QTemporaryDir directory;
    tb::ElementModel model;
    tb::ExchangeFiles files{directory.path().toStdString()};
    tb::QtEventPump pump;
    tb::Form1 form{model, files, pump};
    std::unique_ptr<tb::FormWindow> window;

    BenchWindow() {
        form.Form_Load();
        window = std::make_unique<tb::FormWindow>(
            model, [this](float x, float y) { form.Form_DragDrop(x, y); }, [this] { form.Form_Unload(); });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qFatal("the window was never shown");
        form.prologue();
        form.cycle();
        settle();
    }

    // Lets every pending repaint reach the window's backing store.
    static void settle() { QCoreApplication::processEvents(); }

    // What is on the screen: the backing store, so a part that was not repainted shows stale.
    QImage grab() {
        settle();
        return window->screen()->grabWindow(window->winId()).toImage();
    }

    template <class W = QWidget>
    W* widget(const QString& name) const {
        W* w = window->findChild<W*>(name);
        if (!w) qFatal("no widget %s", qPrintable(name));
        return w;
    }

    // Where a widget's centre lies in the window's pixels.
    QPoint centreOf(const QString& name) const {
        const QWidget* w = widget(name);
        return w->mapTo(window.get(), w->rect().center());
    }

    // Real mouse input, routed by Qt as a person's would be.
    void press(QPoint p) { QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, p); }
    void moveTo(QPoint p) { QTest::mouseMove(window->windowHandle(), p); }
    void release(QPoint p) { QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, p); }
    void click(QPoint p) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, p); }
};

inline QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
inline QColor colourOf(tb::Rgb c) { return QColor(c.r, c.g, c.b); }
