#pragma once
// When the runner's window paints. Offscreen nobody sees it, so it paints only for a picture of
// it (a screenshot step, final.png): a picture paints the whole window afresh from the bench's
// state, whatever the window last showed. Shown, it paints as the bench does.

class QWidget;

namespace tb::run {

class WindowPainting {
public:
    enum class Policy { ForPicturesOnly, AsTheBench };
    static Policy forRun(bool shown) { return shown ? Policy::AsTheBench : Policy::ForPicturesOnly; }

    explicit WindowPainting(Policy policy) : policy_(policy) {}

    // Each window of the run, right after it is shown: a bench started afresh brings a new one.
    void attach(QWidget& window);

private:
    Policy policy_;
};

}  // namespace tb::run
