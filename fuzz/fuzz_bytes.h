// A fuzz input read byte by byte, as the targets that build positions and moves from it read it:
// past its end every byte reads as zero, so that any input, however short, is a whole case.
#pragma once

#include <cstddef>
#include <cstdint>

struct TFuzzBytes {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;

  bool Empty() const { return At >= Size; }
  uint8_t Next() { return At < Size ? Data[At++] : 0; }
};
