#pragma once
// The window's elements and timers as data. Every element is created once from the layout
// table and never added or removed; the logic only moves, recolours, shows, hides and sets
// values. A toggle whose value the program changes runs its click handler at once, nested
// in the statement that changed it, exactly as a user's click does.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/element.h"

namespace tb {

// Told of every change that shows, so that a view can follow the model.
class ModelObserver {
public:
    virtual ~ModelObserver() = default;
    virtual void elementChanged(Id) {}
    virtual void formBackColorChanged() {}
    virtual void timerChanged(TimerId) {}
};

class ElementModel {
public:
    ElementModel();

    const Element& operator[](Id id) const { return elements_[static_cast<int>(id)]; }
    const Timer& timer(TimerId t) const { return timers_[static_cast<int>(t)]; }
    Rgb formBackColor() const { return formBack_; }

    // The handler of clicks on buttons and toggles; receives the element clicked.
    void setClickHandler(std::function<void(Id)> handler) { onClick_ = std::move(handler); }
    void addObserver(ModelObserver* observer) { observers_.push_back(observer); }
    void removeObserver(ModelObserver* observer);

    void setLeft(Id, double);
    void setTop(Id, double);
    void setHeight(Id, double);
    void setX1(Id, double);
    void setX2(Id, double);
    void setBack(Id, Rgb);  // fill colour of a shape, background colour of the others
    void setVisible(Id, bool);
    void setCaption(Id, std::string);
    void setEnabled(Id, bool);
    // Toggles: runs the click handler nested when the value changes. Bars: kept within range.
    void setValue(Id, int);
    void setFormBackColor(Rgb);

    void setTimerInterval(TimerId, int milliseconds);
    void setTimerEnabled(TimerId, bool);

    // A user's click: ignored when disabled; a toggle flips its value, a push button
    // runs its click handler.
    void click(Id);

private:
    Element& at(Id id) { return elements_[static_cast<int>(id)]; }
    template <class T>
    void assign(Id id, T& field, T value);
    void notify(Id id);

    std::array<Element, kElementCount> elements_;
    std::array<Timer, kTimerCount> timers_{};
    Rgb formBack_{};
    std::function<void(Id)> onClick_;
    std::vector<ModelObserver*> observers_;
};

}  // namespace tb
