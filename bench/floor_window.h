#pragma once
// The floor the main window's start-up is measured against: a plain Qt window of the main
// window's size that shows what any window of its kind shows.

#include <QWidget>
#include <memory>

namespace bench {

// `bare`: only the 100 picture labels of the board, no text. Otherwise also a background
// picture of the game's background size, a few text labels in the game's font and an editable
// combo box. Its pictures are drawn in code, so the floor stays put when the game's pictures
// change.
std::unique_ptr<QWidget> MakeFloorWindow(bool bare);

} // namespace bench
