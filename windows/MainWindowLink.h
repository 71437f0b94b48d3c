#pragma once
// The main window's public properties, as the other windows read and write them.

#include <cstdint>

namespace zobrak {

class MainWindowLink {
  public:
    virtual ~MainWindowLink() = default;
    // The Hotstuff option: -1 on, 0 off.
    virtual int16_t Hot() const = 0;
    virtual void setHot(int16_t value) = 0;
    // Index 0..5 of the music piece in use.
    virtual int16_t PilihMusik() const = 0;
    virtual void setPilihMusik(int16_t value) = 0;
};

} // namespace zobrak
