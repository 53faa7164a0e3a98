/*
 * Keeps the live state of the window's elements, timers and background colour, starting from the
 * layout table. The setters here compare first, store second and tell the observers last, so
 * setting a value that is already there does nothing. A user's click on a toggle takes the same
 * road as a change by the program, through setValue(), so the click handler runs from one place
 * for both.
 */
#include "ui/element_model.h"

#include <algorithm>

#include "ui/layout.h"

namespace tb {

ElementModel::ElementModel() : elements_(layoutTable()), timers_(startTimers()), formBack_(kStartBackColor) {}

void ElementModel::removeObserver(ModelObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void ElementModel::notify(Id id) {
    // An observer must not add or remove observers from inside its callback, since that could
    // invalidate this loop's iterators.
    for (ModelObserver* o : observers_) o->elementChanged(id);
}

template <class T>
void ElementModel::assign(Id id, T& field, T value) {
    if (field == value) return;  // nothing to show again
    field = std::move(value);
    notify(id);
}

void ElementModel::setLeft(Id id, double v) { assign(id, at(id).left, v); }
void ElementModel::setTop(Id id, double v) { assign(id, at(id).top, v); }
void ElementModel::setHeight(Id id, double v) { assign(id, at(id).height, v); }
void ElementModel::setX1(Id id, double v) { assign(id, at(id).x1, v); }
void ElementModel::setX2(Id id, double v) { assign(id, at(id).x2, v); }
void ElementModel::setBack(Id id, Rgb v) { assign(id, at(id).back, v); }
void ElementModel::setVisible(Id id, bool v) { assign(id, at(id).visible, v); }
void ElementModel::setCaption(Id id, std::string v) { assign(id, at(id).caption, std::move(v)); }
void ElementModel::setEnabled(Id id, bool v) { assign(id, at(id).enabled, v); }

void ElementModel::setValue(Id id, int v) {
    Element& e = at(id);
    // Clamped before the comparison: a CAD bar runs from 0 to 255, so a second 300 equals the
    // stored 255 and notifies nobody.
    v = std::clamp(v, e.minimum, e.maximum);
    if (e.value == v) return;
    // Stored before any callback, so a nested call with the same value returns above instead of
    // recursing.
    e.value = v;
    notify(id);
    // The click handler runs nested, before the statement that set the value goes on.
    if (e.kind == Kind::ToggleButton && onClick_) onClick_(id);
}

void ElementModel::setFormBackColor(Rgb v) {
    if (formBack_ == v) return;
    formBack_ = v;
    for (ModelObserver* o : observers_) o->formBackColorChanged();
}

void ElementModel::setTimerInterval(TimerId t, int milliseconds) {
    Timer& timer = timers_[static_cast<int>(t)];
    if (timer.interval == milliseconds) return;
    timer.interval = milliseconds;
    for (ModelObserver* o : observers_) o->timerChanged(t);
}

void ElementModel::setTimerEnabled(TimerId t, bool enabled) {
    Timer& timer = timers_[static_cast<int>(t)];
    if (timer.enabled == enabled) return;
    timer.enabled = enabled;
    for (ModelObserver* o : observers_) o->timerChanged(t);
}

void ElementModel::click(Id id) {
    const Element& e = at(id);
    if (!e.enabled || !e.visible) return;
    if (e.kind == Kind::ToggleButton) {
        setValue(id, 1 - e.value);
    } else if (e.kind == Kind::PushButton && onClick_) {
        onClick_(id);
    }
}

}  // namespace tb
