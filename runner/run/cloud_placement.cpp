#include "runner/run/cloud_placement.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#include "ui/view/painted_element.h"
#include "ui/window_limits.h"
#include "world/world.h"

namespace tb::run {

namespace {

// The elements a user would name by what they are, rather than by their name in the window.
std::string plainName(Id id) {
    switch (id) {
        case Id::Testa0: return "the sensor head";
        case Id::Testa1: return "the cabinet";
        case Id::Braccio0:
        case Id::Braccio1: return "the arm";
        case Id::Braccio2:
        case Id::Braccio4: return "an end stop";
        case Id::Braccio3: return "the anemometer's bar";
        case Id::Frame2: return "the I/O panel";
        case Id::SunMinus: return "the \"-\" button";
        case Id::SunPlus: return "the \"+\" button";
        case Id::Prato: return "the meadow";
        case Id::Moon: return "the moon";
        case Id::LabNuv: return "the cloud's handle";
        default: return "an element";
    }
}

std::string elementName(const Element& e) {
    std::string name = e.name;
    if (e.index >= 0) name += "(" + std::to_string(e.index) + ")";
    return name;
}

// The window's element a child widget belongs to: the child directly on the window, whatever
// part of it lies under the point.
std::optional<Id> windowedElementOf(const ElementModel& model, const QWidget& window, QWidget* child) {
    while (child && child->parentWidget() != &window) child = child->parentWidget();
    if (!child) return std::nullopt;
    const QString name = child->objectName();
    for (int i = 0; i < kElementCount; ++i) {
        const auto id = static_cast<Id>(i);
        if (QString::fromStdString(elementName(model[id])) == name) return id;
    }
    return std::nullopt;
}

}  // namespace

std::string elementDescription(const ElementModel& model, Id id) {
    return plainName(id) + " (" + elementName(model[id]) + ")";
}

std::string whatRefusesDrop(const ElementModel& model, const QWidget& window, QPoint pixel) {
    if (!window.rect().contains(pixel)) return "outside the window";
    if (QWidget* child = window.childAt(pixel)) {
        const auto id = windowedElementOf(model, window, child);
        return id ? elementDescription(model, *id) : "a part of the window";
    }
    if (const auto id = mouseTargetAt(model, Container::Window, pixel)) return elementDescription(model, *id);
    return {};
}

std::optional<QPoint> dropPointOverSun(const State& state, const ElementModel& model, const QWidget& window,
                                       double dx, double dy) {
    // The cloud's shade is centred on the sun when its handle lies 4 px right of and below the
    // sun's centre: the points that hide the sun, nearest to the one asked for first.
    const double wantedX = state.SunX + 4 + dx, wantedY = state.SunY + 4 + dy;
    struct Candidate {
        double distance;
        QPoint point;
    };
    std::vector<Candidate> hiding;
    State probe = state;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            probe.CloudX = x;
            probe.CloudY = static_cast<std::int16_t>(y);
            if (!sunBehindCloud(probe)) continue;
            const double ex = x - wantedX, ey = y - wantedY;
            hiding.push_back({ex * ex + ey * ey, QPoint(x, y)});
        }
    }
    std::sort(hiding.begin(), hiding.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance < b.distance || (a.distance == b.distance && (a.point.y() < b.point.y() ||
                                                                        (a.point.y() == b.point.y() && a.point.x() < b.point.x())));
    });
    for (const Candidate& c : hiding)
        if (whatRefusesDrop(model, window, c.point).empty()) return c.point;
    return std::nullopt;
}

}  // namespace tb::run
