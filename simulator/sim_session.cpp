/*
 * Builds the simulator's three windows and ties them to the loaded program. SimSession opens the
 * toolkit application and creates the main form with reset and QUIT. It then fills an InputsPanel
 * and an OutputsPanel whose items point straight at each input's and output's EvalItem value,
 * chosen by the item's kind; any other kind becomes a choice among its type's constants. Widget
 * callbacks reach the session through their client pointer and run stepping or resetting inside
 * guarded, which keeps any exception and ends the event loop so that run rethrows it. The session
 * passes itself to sim_step as the StepPanels whose read_inputs and display_outputs run the
 * panels' chains.
 */
#include "simulator/sim_session.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>

#include <cstdio>
#include <string>

#include "eclib/error.h"

namespace {

// The constants a value of type t can take, with their symbols: an
// enumerated type's in declaration order, else the constants declared with
// the type. Empty for any other type.
struct Constants {
  std::vector<std::string> names;
  std::vector<int> symbols;
};

Constants constants_of(const EvalNet& program, const EcType* t) {
  Constants c;
  if (t->nb_enums > 0) {
    // The enumerated constants are indexed from the last declared.
    for (int k = t->nb_enums - 1; k >= 0; k--) {
      c.symbols.push_back(t->enums[k]->symbol);
      c.names.push_back(program.ident_name(t->enums[k]->symbol));
    }
  } else {
    for (ItemList* l = t->constants; l; l = l->next()) {
      // For a type without enums, each listed constant's value is taken as its symbol.
      int s = static_cast<int>(l->value());
      c.symbols.push_back(s);
      c.names.push_back(program.ident_name(s));
    }
  }
  return c;
}

// Used when constants_of finds nothing: the type is none of bool, int and real, and it has no
// constants to choose from.
[[noreturn]] void type_not_implemented(const EvalNet& program, const EcType* t) {
  throw EcError(EcErrorKind::User,
                format_text("Sorry, type \"%s\" not implemented\n", program.symbol_text(EvalNet::type_symbol(t))));
}

void on_input_change(Widget, XtPointer panel, XtPointer) {
  auto* p = static_cast<InputsPanel*>(panel);
  // In Auto Step mode (0) every change of an input steps at once; in Compose mode the change waits
  // until STEP is pressed.
  if (p->mode == 0) p->session->guarded([p] { p->session->do_step(); });
}

void on_step(Widget, XtPointer session, XtPointer) {
  auto* s = static_cast<SimSession*>(session);
  s->guarded([s] { s->do_step(); });
}

void on_switch_mode(Widget, XtPointer panel, XtPointer) { static_cast<InputsPanel*>(panel)->switch_mode(); }

void on_reset(Widget, XtPointer session, XtPointer) {
  auto* s = static_cast<SimSession*>(session);
  s->guarded([s] { s->reset_session(); });
}

void on_quit(Widget, XtPointer session, XtPointer) { static_cast<SimSession*>(session)->quit(); }

// A window manager asks a window to close with this message; closing any of
// the three windows quits.
void on_wm_message(Widget w, XtPointer session, XEvent* event, Boolean*) {
  // The handler is registered with NoEventMask and nonmaskable events, so it also receives events
  // other than ClientMessage, which are dropped here.
  if (event->type != ClientMessage) return;
  Display* d = XtDisplay(w);
  const XClientMessageEvent& m = event->xclient;
  // Only a 32-bit WM_PROTOCOLS message whose first datum is WM_DELETE_WINDOW quits; other protocol
  // messages are ignored.
  if (m.message_type == XInternAtom(d, "WM_PROTOCOLS", False) && m.format == 32 &&
      static_cast<Atom>(m.data.l[0]) == XInternAtom(d, "WM_DELETE_WINDOW", False))
    static_cast<SimSession*>(session)->quit();
}

}  // namespace

// ---------------------------------------------------------------------------
// Input panel

InputsPanel::InputsPanel(SimSession* s, Widget top, const char* shell_name) : session(s) {
  shell = XtCreatePopupShell(shell_name, topLevelShellWidgetClass, top, nullptr, 0);
  form = XtVaCreateManagedWidget("InputsForm", formWidgetClass, shell, nullptr);
  // The mode switch has no item above it, so it heads the chain and every input is placed below
  // it.
  auto m =
      std::make_unique<SwitchLabelItem>("Chmod", form, nullptr, " Auto Step ", "  Compose  ", on_switch_mode, this);
  mode_switch = add(std::move(m));
  mode_switch->hide_border();
}

template <class T>
T* InputsPanel::add(std::unique_ptr<T> item) {
  // The raw pointer is taken before the move; items owns the item for the panel's life, and making
  // it last places the next item below it.
  T* p = item.get();
  items.push_back(std::move(item));
  last = p;
  return p;
}

void InputsPanel::add_bool(const char* name, int* value) {
  add(std::make_unique<SwitchButtonItem>("BoolItem", form, last, name, on_input_change, this))->bound = value;
}

void InputsPanel::add_int(const char* name, int* value) {
  std::string label = std::string(name) + " (int)";
  add(std::make_unique<DialogItem>("IntItem", form, last, label.c_str(), "0", on_input_change, this))->bound_int =
      value;
}

void InputsPanel::add_double(const char* name, double* value) {
  std::string label = std::string(name) + " (double)";
  add(std::make_unique<DialogItem>("FloatItem", form, last, label.c_str(), "0.0", on_input_change, this))
      ->bound_double = value;
}

void InputsPanel::add_enum(const char* name, const std::vector<std::string>& constants,
                           std::function<void(int)> choose) {
  add(std::make_unique<SelectItem>("EnumItem", form, last, name, constants, on_input_change, this))->bound =
      std::move(choose);
}

void InputsPanel::add_step() {
  // Added after all inputs, so STEP is the bottom item and the chain's last, from which
  // align_width and the chain operations start.
  step_item = add(std::make_unique<ButtonItem>("Step", form, last, "STEP", on_step, session));
  step_item->hide_border();
}

// The mode switch has already flipped its own label.
void InputsPanel::switch_mode() {
  // mode alternates 0, 1, 0; toggle_chain then switches every item from the step button up to the
  // mode switch.
  mode = 1 - mode;
  toggle_chain(last);
}

void InputsPanel::reset() {
  // A Compose panel is returned to Auto Step before the items are reset and put back afterwards.
  // Each flip changes the label the way a press would, because switch_mode expects the label to be
  // flipped already.
  if (mode == 1) {
    mode_switch->flip();
    switch_mode();
    reset_chain(last);
    mode_switch->flip();
    switch_mode();
  } else {
    reset_chain(last);
  }
}

// ---------------------------------------------------------------------------
// Output panel

OutputsPanel::OutputsPanel(SimSession* s, Widget top, const char* shell_name) : session(s) {
  shell = XtCreatePopupShell(shell_name, topLevelShellWidgetClass, top, nullptr, 0);
  form = XtVaCreateManagedWidget("OutputsForm", formWidgetClass, shell, nullptr);
}

template <class T>
T* OutputsPanel::add(std::unique_ptr<T> item) {
  T* p = item.get();
  items.push_back(std::move(item));
  last = p;
  return p;
}

void OutputsPanel::add_bool(const char* name, int* value) {
  add(std::make_unique<LightItem>("BoolItem", form, last, name))->bound = value;
}

void OutputsPanel::add_int(const char* name, int* value) {
  // "......" is shown until the first display of the value.
  add(std::make_unique<ValueItem>("IntItem", form, last, name, "......"))->bound_int = value;
}

void OutputsPanel::add_double(const char* name, double* value) {
  add(std::make_unique<ValueItem>("FloatItem", form, last, name, "......"))->bound_double = value;
}

void OutputsPanel::add_enum(const char* name, std::function<const char*()> name_of) {
  add(std::make_unique<ValueItem>("EnumItem", form, last, name, "......"))->bound_text = std::move(name_of);
}

// ---------------------------------------------------------------------------
// The session

SimSession::SimSession(int& argc, char** argv, EvalNet& program_) : program(program_) {
  // The toolkit removes the options it recognises from argc and argv, hence argc by reference.
  top = XtOpenApplication(&app, "Pelmo", nullptr, 0, &argc, argv, nullptr, applicationShellWidgetClass, nullptr, 0);
  // Registered before any panel exists, so before any DialogItem is created.
  DialogItem::register_actions(app);

  main_form = XtVaCreateManagedWidget("MainForm", formWidgetClass, top, nullptr);
  reset_item = std::make_unique<ButtonItem>("Reset", main_form, nullptr, "reset", on_reset, this);
  quit_item = std::make_unique<ButtonItem>("Quit", main_form, reset_item.get(), "QUIT", on_quit, this);
  XtRealizeWidget(top);

  std::string node = program.ident_name(program.node_name());
  inputs = std::make_unique<InputsPanel>(this, top, (node + "-inputs").c_str());
  add_inputs();
  outputs = std::make_unique<OutputsPanel>(this, top, (node + "-outputs").c_str());
  add_outputs();

  inputs->add_step();
  // Starting from the last item, every input item gets one width of at least 300. The outputs
  // panel may have no items, so its last is checked.
  inputs->last->align_width(300);
  XtPopup(inputs->shell, XtGrabNone);
  if (outputs->last) outputs->last->align_width(300);
  XtPopup(outputs->shell, XtGrabNone);
  // XSetWMProtocols needs each shell's window, which exists only now: top was realised above and
  // the panels by XtPopup.
  for (Widget shell : {top, inputs->shell, outputs->shell}) accept_close(shell);

  trace_printf("#program %s\n", node.c_str());
  trace_header(program);
}

// Tells the window manager that the realised shell handles close requests
// itself, instead of having its connection killed.
void SimSession::accept_close(Widget shell) {
  Atom delete_window = XInternAtom(XtDisplay(shell), "WM_DELETE_WINDOW", False);
  XSetWMProtocols(XtDisplay(shell), XtWindow(shell), &delete_window, 1);
  // ClientMessage is a nonmaskable event, so it reaches the handler despite NoEventMask.
  XtAddEventHandler(shell, NoEventMask, True, on_wm_message, this);
}

void SimSession::quit() {
  // Destroying top also destroys the panels' popup shells, which are its children; the exit flag
  // then makes XtAppMainLoop return.
  XtDestroyWidget(top);
  XtAppSetExitFlag(app);
}

void SimSession::run() {
  XtAppMainLoop(app);
  // A kept error is rethrown only after the loop has returned, so it unwinds through the caller
  // and not through the toolkit's frames.
  if (pending_error_) std::rethrow_exception(pending_error_);
}

void SimSession::guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    pending_error_ = std::current_exception();
    XtAppSetExitFlag(app);
  }
}

void SimSession::add_inputs() {
  for (int i = 0; i < program.nb_inputs(); i++) {
    // input_items, input_ident and input share the index i; bool and int values both live in
    // value.i.
    EvalItem* item = program.input_items[i];
    const char* name = program.ident_name(program.input_ident(i));
    EcType* t = program.type(program.input(i));
    switch (item->kind) {
      case KIND_BOOL:
        inputs->add_bool(name, &item->value.i);
        break;
      case KIND_INT:
        inputs->add_int(name, &item->value.i);
        break;
      case KIND_REAL:
        inputs->add_double(name, &item->value.d);
        break;
      default: {
        Constants c = constants_of(program, t);
        if (c.names.empty()) type_not_implemented(program, t);
        // A type with declared constants but no enums is still offered as a choice, with a
        // warning.
        if (t->nb_enums == 0)
          fprintf(stderr, "Warning, external type \"%s\" interpreted as enumerate\n",
                  program.symbol_text(EvalNet::type_symbol(t)));
        // The symbols are copied into the lambda because c ends with this block. Choosing the
        // second name, k = 1, stores symbols[1] in the input's value.i.
        std::vector<int> symbols = c.symbols;
        inputs->add_enum(name, c.names, [item, symbols](int k) { item->value.i = symbols[k]; });
      }
    }
  }
}

void SimSession::add_outputs() {
  for (int i = 0; i < program.nb_outputs(); i++) {
    EvalItem* item = program.output_items[i];
    const char* name = program.ident_name(program.output_ident(i));
    EcType* t = program.type(program.output(i));
    switch (item->kind) {
      case KIND_BOOL:
        outputs->add_bool(name, &item->value.i);
        break;
      case KIND_INT:
        outputs->add_int(name, &item->value.i);
        break;
      case KIND_REAL:
        outputs->add_double(name, &item->value.d);
        break;
      default: {
        // Only the presence of constants is checked. The shown text is the name of the symbol held
        // in value.i, looked up at each display.
        if (constants_of(program, t).names.empty()) type_not_implemented(program, t);
        EvalNet* p = &program;
        outputs->add_enum(name, [p, item] { return p->symbol_text(item->value.i); });
      }
    }
  }
}

const char* SimSession::read_inputs() { return read_chain(inputs->last); }

void SimSession::display_outputs() { display_chain(outputs->last); }

void SimSession::do_step() { sim_step(program, step_count, *this); }

void SimSession::reset_session() {
  // The program and step_count are reset first; then the inputs, which handles Compose mode, and
  // the outputs go back to their initial state.
  sim_reset(program, step_count);
  inputs->reset();
  reset_chain(outputs->last);
}
