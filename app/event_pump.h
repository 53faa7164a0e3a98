#pragma once
// What the main loop waits on: the window's event queue.

namespace tb {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Blocks until at least one event is pending, then processes every pending event.
    virtual void processEvents() = 0;
};

}  // namespace tb
