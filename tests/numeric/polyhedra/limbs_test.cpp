// Runs in its own program: the limb storage is installed here, after values
// allocated by GMP's previous functions already exist.
#include "numeric/polyhedra/limbs.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace numeric::polyhedra;

std::string text(const mpz_t z) {
  std::string s(mpz_sizeinbase(z, 10) + 2, '\0');
  mpz_get_str(s.data(), 10, z);
  s.resize(s.find('\0'));
  return s;
}

// Values that pass through every size class and beyond: powers of 3 up to
// 3^200 and back down by exact division, and their sums with 1 and -1.
std::vector<std::string> walk() {
  std::vector<std::string> out;
  mpz_t z, w;
  mpz_init_set_ui(z, 1);
  mpz_init(w);
  for (int i = 0; i < 200; ++i) {
    mpz_mul_ui(z, z, 3);
    mpz_add_ui(w, z, 1);
    out.push_back(text(w));
  }
  for (int i = 0; i < 200; ++i) {
    mpz_divexact_ui(z, z, 3);
    mpz_sub_ui(w, z, 1);
    out.push_back(text(w));
  }
  mpz_clear(w);
  mpz_clear(z);
  return out;
}

TEST(PolyLimbs, ValuesFromBeforeAndAfterTheInstallationAgree) {
  const std::vector<std::string> reference = walk();
  // Arrays of the previous functions, released and grown after the change.
  mpz_t small, large;
  mpz_init_set_ui(small, 12345);
  mpz_init_set_str(large, "123456789012345678901234567890123456789012345678901234567890", 10);
  limbs_install();
  limbs_install();  // a second call changes nothing
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(limbs_installed());
#endif
  EXPECT_EQ(walk(), reference);
  mpz_mul(small, small, large);
  EXPECT_EQ(text(small), "1524074060357407406035740740603574074060357407406035740740602050");
  mpz_clear(small);
  mpz_clear(large);
  // Many arrays alive at once, then released in another order and taken again.
  std::vector<mpz_t> many(5000);
  for (size_t i = 0; i < many.size(); ++i) {
    mpz_init_set_ui(many[i], i + 1);
    mpz_mul_2exp(many[i], many[i], 64 * (i % 6));
  }
  for (size_t i = 0; i < many.size(); i += 2) mpz_clear(many[i]);
  for (size_t i = 0; i < many.size(); i += 2) mpz_init_set_si(many[i], -static_cast<long>(i));
  for (size_t i = 0; i < many.size(); ++i) {
    mpz_t expect;
    mpz_init(expect);
    if (i % 2 == 0) {
      mpz_set_si(expect, -static_cast<long>(i));
    } else {
      mpz_set_ui(expect, i + 1);
      mpz_mul_2exp(expect, expect, 64 * (i % 6));
    }
    EXPECT_EQ(mpz_cmp(many[i], expect), 0) << i;
    mpz_clear(expect);
    mpz_clear(many[i]);
  }
}

}  // namespace
