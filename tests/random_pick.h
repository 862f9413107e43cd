#pragma once
// The choices of the random program generators of the tests: a xorshift
// sequence, the same on every machine for a given seed.
class RandomPick {
 public:
  RandomPick(unsigned long seed, unsigned long offset) : state_(seed * 2654435761ul + offset) {}

  // A number from 0 to n - 1.
  int operator()(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return int((state_ >> 11) % unsigned(n));
  }

 private:
  unsigned long state_;
};
