// The simulator's windows: the main window (reset, QUIT) and the input and
// output panels of the loaded program, driving the step logic.
#pragma once

#include <X11/Intrinsic.h>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "simulator/eval_net.h"
#include "simulator/panel_items.h"
#include "simulator/sim_step.h"

class SimSession;

class InputsPanel {
 public:
  SimSession* session;
  Widget shell;
  Widget form;  // "InputsForm"
  FormItem* last = nullptr;
  SwitchLabelItem* mode_switch = nullptr;
  int mode = 0;  // 0 = Auto Step, 1 = Compose
  ButtonItem* step_item = nullptr;

  InputsPanel(SimSession* session, Widget top, const char* shell_name);
  void add_bool(const char* name, int* value);
  void add_int(const char* name, int* value);
  void add_double(const char* name, double* value);
  // Stores the index of the chosen constant through choose.
  void add_enum(const char* name, const std::vector<std::string>& constants, std::function<void(int)> choose);
  void add_step();
  void switch_mode();
  void reset();

 private:
  std::vector<std::unique_ptr<FormItem>> items;
  template <class T>
  T* add(std::unique_ptr<T> item);
};

class OutputsPanel {
 public:
  SimSession* session;
  Widget shell;
  Widget form;  // "OutputsForm"
  FormItem* last = nullptr;

  OutputsPanel(SimSession* session, Widget top, const char* shell_name);
  void add_bool(const char* name, int* value);
  void add_int(const char* name, int* value);
  void add_double(const char* name, double* value);
  // Shows the text that name_of gives.
  void add_enum(const char* name, std::function<const char*()> name_of);

 private:
  std::vector<std::unique_ptr<FormItem>> items;
  template <class T>
  T* add(std::unique_ptr<T> item);
};

class SimSession : public StepPanels {
 public:
  Widget top;
  XtAppContext app;
  Widget main_form;
  std::unique_ptr<ButtonItem> quit_item;
  std::unique_ptr<ButtonItem> reset_item;
  std::unique_ptr<InputsPanel> inputs;
  std::unique_ptr<OutputsPanel> outputs;
  EvalNet& program;
  int step_count = 0;

  // Builds the windows.
  SimSession(int& argc, char** argv, EvalNet& program);
  // Runs the event loop until QUIT; an error met in a callback ends the loop
  // and is thrown from here.
  void run();
  // Runs an action of a callback: an error must not unwind through the
  // toolkit's frames, so it is kept for run and ends the loop.
  void guarded(const std::function<void()>& action);

  void do_step();
  void reset_session();
  // Ends the event loop: run returns.
  void quit();

  const char* read_inputs() override;
  void display_outputs() override;

 private:
  void add_inputs();
  void add_outputs();
  void accept_close(Widget shell);

  std::exception_ptr pending_error_;
};
