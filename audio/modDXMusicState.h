#pragma once
// The music module's own state, shown to the tests.

#include "audio/DirectMusic.h"

#include <memory>

namespace modDXMusic {

extern std::shared_ptr<DirectX7> DX;
extern std::shared_ptr<DirectMusicLoader> Loader;
extern std::shared_ptr<DirectMusicPerformance> Perf;
extern std::shared_ptr<DirectMusicSegment> Segment;
extern std::shared_ptr<DirectMusicSegmentState> SegmentState;
extern bool MusicReady;

} // namespace modDXMusic
