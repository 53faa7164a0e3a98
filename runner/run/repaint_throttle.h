#pragma once
// Repaints of one window, at most one per interval of wall time. A repaint asked for sooner is put
// off, not lost: what changed meanwhile is painted together once the interval is over. Paints the
// window system asks for (a part of the window uncovered) are never held back.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

class QWidget;

namespace tb::run {

class RepaintThrottle final : public QObject {
public:
    // Lives as long as `window`, whose child it becomes.
    RepaintThrottle(QWidget& window, std::chrono::milliseconds interval);

    // Whether a repaint may go ahead now.
    bool due() const { return !sincePaint_.isValid() || sincePaint_.elapsed() >= interval_.count(); }
    // The repaint put off, if there is one and it is due now.
    void paintIfDue();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::chrono::milliseconds untilDue() const {
        return interval_ - std::chrono::milliseconds(sincePaint_.elapsed());
    }
    void paintNow();

    QWidget& window_;
    const std::chrono::milliseconds interval_;
    QElapsedTimer sincePaint_;
    QTimer putOff_;         // runs out when the repaint put off is due
    bool owed_ = false;     // a repaint was put off
    bool passing_ = false;  // our own request, on its way through
};

}  // namespace tb::run
