// A byte buffer that grows by realloc: a large block moves by remapping its pages rather than
// by copying them, so that a line or game text of hundreds of megabytes costs little more than
// its own length at the moment it grows, not twice that. What the GGF reading gathers (a line
// that spans blocks, a batch of lines, the text of a long line) is held in one.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace wthorize {

class TGrowableBytes {
 public:
  TGrowableBytes() = default;
  TGrowableBytes(TGrowableBytes&& other) noexcept
      : Data_(std::exchange(other.Data_, nullptr)),
        Size_(std::exchange(other.Size_, 0)),
        Capacity_(std::exchange(other.Capacity_, 0)) {}
  TGrowableBytes& operator=(TGrowableBytes&& other) noexcept {
    std::swap(Data_, other.Data_);
    std::swap(Size_, other.Size_);
    std::swap(Capacity_, other.Capacity_);
    return *this;
  }
  TGrowableBytes(const TGrowableBytes&) = delete;
  TGrowableBytes& operator=(const TGrowableBytes&) = delete;
  ~TGrowableBytes() { std::free(Data_); }

  size_t size() const { return Size_; }
  size_t capacity() const { return Capacity_; }
  bool empty() const { return Size_ == 0; }
  char* data() { return Data_; }
  const char* data() const { return Data_; }
  char& operator[](size_t at) { return Data_[at]; }
  std::string_view view() const { return {Data_, Size_}; }

  void clear() { Size_ = 0; }
  void pop_back() { --Size_; }
  void resize(size_t size) { Size_ = size; }  // never beyond the size held
  // Room for `capacity` bytes at least: the capacity grows by half at least, and to 256 bytes
  // at least. Throws std::bad_alloc.
  void reserve(size_t capacity);
  void append(std::string_view bytes) {  // throws std::bad_alloc
    if (bytes.empty()) return;
    if (Size_ + bytes.size() > Capacity_) reserve(Size_ + bytes.size());
    std::memcpy(Data_ + Size_, bytes.data(), bytes.size());
    Size_ += bytes.size();
  }
  void push_back(char byte) { append(std::string_view(&byte, 1)); }
  // Gives the memory back; the buffer is empty.
  void release() {
    std::free(std::exchange(Data_, nullptr));
    Size_ = Capacity_ = 0;
  }

 private:
  char* Data_ = nullptr;
  size_t Size_ = 0;
  size_t Capacity_ = 0;
};

}  // namespace wthorize
