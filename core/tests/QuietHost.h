#pragma once
// A host that shows and plays nothing, for running the rules without a window (benchmarks,
// fuzzers). A user overrides the calls it wants to watch.

#include "core/GameHost.h"

#include <cstdint>
#include <string>

namespace zobrak {

class QuietHost : public GameHost {
  public:
    // `soundOn` is what the rules are told of the sound switch: on, they take the step-sound
    // path too.
    explicit QuietHost(bool soundOn = false) : soundOn_(soundOn) {}

    void DrawCell(int16_t, int16_t) override {}
    bool SoundOn() const override { return soundOn_; }
    void PlaySound(int16_t) override {}
    MsgResult MessageBox(const std::string&, const std::string&, MsgIcon, MsgButtons) override {
        return MsgResult::Ok;
    }
    void SetTimerEnabled(GameTimer, bool) override {}
    void FocusText1() override {}
    void SetCaption(GameLabel, const std::string&) override {}
    void GameWon(int16_t) override {}

  private:
    bool soundOn_;
};

} // namespace zobrak
