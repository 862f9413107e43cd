#pragma once
// The node arena: one anonymous mapping that grows in place or is moved by the
// kernel, so growing never copies the nodes nor holds two arrays at once.
#include <sys/mman.h>

#include <cstddef>

namespace ddcore {

template <class T>
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    if (data_) munmap(data_, bytes_);
  }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  std::size_t size() const { return size_; }

  // Grows to n elements (new ones zero-filled); false when the system refuses.
  bool grow(std::size_t n) {
    const std::size_t bytes = (n * sizeof(T) + kPage - 1) / kPage * kPage;
    void* p;
    if (!data_)
      p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    else if (bytes == bytes_)
      p = data_;
    else
      p = mremap(data_, bytes_, bytes, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<T*>(p);
    bytes_ = bytes;
    size_ = n;
    return true;
  }

 private:
  static constexpr std::size_t kPage = 4096;
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace ddcore
