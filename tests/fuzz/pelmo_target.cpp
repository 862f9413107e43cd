// Fuzz target: pelmo's variant of the ec grammar, the interpreter graph built
// from the normalised network, and a few steps of the simulator with inputs
// taken from the option byte.
#include <cstddef>
#include <cstdint>

#include "eclib/error.h"
#include "simulator/eval_net.h"
#include "simulator/sim_step.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Boolean inputs follow the bits of the option byte, numeric ones small
// values made from it; extern inputs keep their value.
class BytePanels : public StepPanels {
 public:
  BytePanels(EvalNet& program, unsigned bits) : program_(program), bits_(bits) {}
  const char* read_inputs() override {
    int i = 0;
    for (EvalItem* in : program_.input_items) {
      const unsigned bit = (bits_ >> (i++ % 8)) & 1;
      if (in->kind == KIND_BOOL) in->value.i = int(bit);
      if (in->kind == KIND_INT) in->value.i = int(bits_ % 7) - 3 + int(bit);
      if (in->kind == KIND_REAL) in->value.d = double(int(bits_ % 5) - 2) / 2;
    }
    bits_ = bits_ * 5 + 1;
    return nullptr;
  }
  void display_outputs() override {}

 private:
  EvalNet& program_;
  unsigned bits_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const FuzzFile input(data + 1, size - 1);
  const char* file = input.name();
  try {
    EvalNet program;
    if (program.load_and_build(file) != 0) return 0;
    BytePanels panels(program, data[0]);
    int steps = 0;
    for (int i = 0; i < 4; i++) sim_step(program, steps, panels);
    sim_reset(program, steps);
    sim_step(program, steps, panels);
  } catch (const EcError& e) {
    fuzz_judge(e);
  }
  return 0;
}
