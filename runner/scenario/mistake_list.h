#pragma once
// The mistakes found so far in one scenario file. The loader goes on past a mistake wherever what
// follows does not hang on the part that was wrong (the next key, the next step), so that one
// look names them all.

#include <cstddef>
#include <utility>
#include <vector>

#include "runner/scenario/scenario_error.h"

namespace tb::run {

class MistakeList {
public:
    // Runs read(); the ScenarioError it throws, if any, is kept and false returned.
    template <typename Read>
    bool attempt(Read&& read) {
        try {
            std::forward<Read>(read)();
            return true;
        } catch (const ScenarioErrors& e) {
            mistakes_.insert(mistakes_.end(), e.all().begin(), e.all().end());
        } catch (const ScenarioError& e) {
            mistakes_.push_back(e);
        }
        return false;
    }

    std::size_t size() const { return mistakes_.size(); }

    // Throws the mistakes, one as itself and several as ScenarioErrors; nothing when there is none.
    void throwAny() const {
        if (mistakes_.size() == 1) throw mistakes_.front();
        if (!mistakes_.empty()) throw ScenarioErrors(mistakes_);
    }

private:
    std::vector<ScenarioError> mistakes_;
};

}  // namespace tb::run
