#pragma once
// The sound-effect module's state, shown to the tests.

#include <QByteArray>

namespace Module1 {
// The whole WAV image of the sound most recently started; empty until the first.
extern QByteArray SoundData;
} // namespace Module1
