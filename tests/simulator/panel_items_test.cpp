// The panel items on real widgets; run under an X server of its own.
// GoogleTest comes first: the X headers define macros such as None and Bool.
#include <gtest/gtest.h>

#include "simulator/panel_items.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Dialog.h>
#include <X11/Xaw/Form.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Made once for the whole suite in SetUpTestSuite; each test then builds its own popup shell under
// top.
XtAppContext app;
Widget top;

class PanelItems : public testing::Test {
 protected:
  // register_actions must run on this application context before the dialog actions named in
  // DialogPressAndLeave can be called.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "panel_items_test";
    static char* argv[] = {name, nullptr};
    top = XtOpenApplication(&app, "PanelItemsTest", nullptr, 0, &argc, argv, nullptr, applicationShellWidgetClass,
                            nullptr, 0);
    DialogItem::register_actions(app);
  }

  // A new shell and form per test, so no widget survives from one test into the next.
  void SetUp() override {
    shell = XtCreatePopupShell("panel", topLevelShellWidgetClass, top, nullptr, 0);
    form = XtVaCreateManagedWidget("form", formWidgetClass, shell, nullptr);
  }
  // The items are freed before their widgets are destroyed with the shell.
  void TearDown() override {
    items.clear();
    XtDestroyWidget(shell);
  }

  template <class T, class... Args>
  T* add(Args... args) {
    T* item = new T(args...);
    items.emplace_back(item);
    return item;
  }
  // XSync and then draining every pending event let the server's replies and the resulting layout
  // settle before sizes or positions are read.
  void realize() {
    XtRealizeWidget(shell);
    XSync(XtDisplay(shell), False);
    while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
  }
  static Dimension width(const FormItem* i) {
    Dimension w;
    XtVaGetValues(i->widget, XtNwidth, &w, nullptr);
    return w;
  }
  static Pixel foreground(Widget w) {
    Pixel p;
    XtVaGetValues(w, XtNforeground, &p, nullptr);
    return p;
  }
  static std::string label(Widget w) {
    char* text;
    XtVaGetValues(w, XtNlabel, &text, nullptr);
    return text;
  }
  // What pressing a command or toggle widget does: its callbacks in order.
  static void press(FormItem* i) { XtCallCallbacks(i->widget, XtNcallback, nullptr); }

  Widget shell = nullptr;
  Widget form = nullptr;
  std::vector<std::unique_ptr<FormItem>> items;
};

// A count shared by tests; each test sets it to 0 before it counts.
int activations = 0;
void count_activation(Widget, XtPointer, XtPointer) { activations++; }

// The state of a button seen by its callback.
SwitchButtonItem* watched = nullptr;
int on_during_callback = -1;
// Reads the watched button's on flag at the moment its callback runs.
void record_on(Widget, XtPointer, XtPointer) { on_during_callback = watched->on; }

}  // namespace

// align_width on the last item of a chain gives every item in it the larger of the request and the
// widest item: {120, 340, 200} gives 340, {120, 200, 250} gives 300.
TEST_F(PanelItems, WidthAlignment) {
  struct Case {
    std::vector<Dimension> natural;
    Dimension aligned;
  };
  const Case cases[] = {{{120, 340, 200}, 340}, {{120, 200, 250}, 300}, {{310}, 310}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aligned);
    FormItem* last = nullptr;
    for (Dimension w : c.natural) {
      // Every chain of a case starts from nullptr, although all cases share one form.
      last = add<LabelItem>("label", form, last, "x", true);
      XtVaSetValues(last->widget, XtNwidth, w, nullptr);
    }
    EXPECT_EQ(last->align_width(300), c.aligned);
    for (FormItem* i = last; i; i = i->above) EXPECT_EQ(width(i), c.aligned);
  }
}

// The width returned stays above the label's width even when 10 is asked for, and the value field
// stays narrower than the dialog.
TEST_F(PanelItems, DialogWidthCoversItsLabel) {
  DialogItem* d = add<DialogItem>("IntItem", form, nullptr, "a rather long label for one integer input (int)", "0",
                                  nullptr, nullptr);
  Dimension label_width;
  XtVaGetValues(d->label_child, XtNwidth, &label_width, nullptr);
  unsigned short r = d->align_width(10);
  EXPECT_GT(r, label_width);
  EXPECT_EQ(width(d), r);
  Dimension value_width;
  XtVaGetValues(d->value_child, XtNwidth, &value_width, nullptr);
  EXPECT_LT(value_width, r);
}

TEST_F(PanelItems, SwitchButtonPushAndLatch) {
  SwitchButtonItem* p = add<SwitchButtonItem>("BoolItem", form, nullptr, "p", record_on, nullptr);
  watched = p;
  int value = -1;
  p->bound = &value;
  Pixel normal = foreground(p->widget);

  press(p);  // a push button: on only while its callback runs
  EXPECT_EQ(on_during_callback, 1);
  EXPECT_EQ(p->on, 0);
  EXPECT_EQ(foreground(p->widget), normal);

  p->toggle_mode();  // latched: on until pressed again
  press(p);
  EXPECT_EQ(p->on, 1);
  EXPECT_NE(foreground(p->widget), normal);
  // read_value copies the on flag into the bound int.
  p->read_value();
  EXPECT_EQ(value, 1);
  press(p);
  EXPECT_EQ(p->on, 0);
  p->read_value();
  EXPECT_EQ(value, 0);

  press(p);
  p->toggle_mode();  // switching the mode while on turns it off
  EXPECT_EQ(p->on, 0);
  EXPECT_EQ(p->latched, 0);
  EXPECT_EQ(foreground(p->widget), normal);

  p->toggle_mode();
  press(p);
  p->reset_item();  // ends off and unlatched
  EXPECT_EQ(p->on, 0);
  EXPECT_EQ(p->latched, 0);
  EXPECT_EQ(foreground(p->widget), normal);
}

// A press shows the second label and runs the callback once; reset_item brings back the first
// label, and a second reset leaves it there.
TEST_F(PanelItems, SwitchLabel) {
  int state = -1;
  SwitchLabelItem* m =
      add<SwitchLabelItem>("Chmod", form, nullptr, " Auto Step ", "  Compose  ", count_activation, nullptr);
  m->bound = &state;
  activations = 0;
  press(m);
  EXPECT_EQ(label(m->widget), "  Compose  ");
  EXPECT_EQ(activations, 1);
  m->read_value();
  EXPECT_EQ(state, 1);
  m->reset_item();
  EXPECT_EQ(label(m->widget), " Auto Step ");
  m->reset_item();
  EXPECT_EQ(label(m->widget), " Auto Step ");
}

// Exactly one choice is on; pressing the current one keeps it and still
// activates.
TEST_F(PanelItems, SelectOneOfMany) {
  SelectItem* s = add<SelectItem>("EnumItem", form, nullptr, "mode", std::vector<std::string>{"slow", "fast", "off"},
                                  count_activation, nullptr);
  int chosen = -1;
  // bound is a callable that receives the index of the chosen button.
  s->bound = [&chosen](int k) { chosen = k; };
  auto on = [s] {
    std::string r;
    for (auto& b : s->buttons) r += b->on ? '1' : '0';
    return r;
  };
  activations = 0;
  EXPECT_EQ(on(), "100");
  press(s->buttons[2].get());
  EXPECT_EQ(on(), "001");
  press(s->buttons[2].get());
  EXPECT_EQ(on(), "001");
  // Two presses give two activations, although the second press chose the button that was already
  // on.
  EXPECT_EQ(activations, 2);
  s->read_value();
  EXPECT_EQ(chosen, 2);
  press(s->buttons[0].get());
  EXPECT_EQ(on(), "100");
  s->read_value();
  EXPECT_EQ(chosen, 0);
}

// A choice in a chain takes the common width, its buttons and label filling
// it, once realised too; a choice wider than the others sets that width.
TEST_F(PanelItems, SelectTakesTheChainWidth) {
  // Sixty characters make the choice wider than the 300 asked for, so in that case the choice sets
  // the chain width.
  const std::string wide(60, 'w');
  struct Case {
    const char* choice;
    Dimension other;
    Dimension aligned;  // 0: wider than 300, set by the choice
  };
  const Case cases[] = {{"on", 120, 300}, {"on", 340, 340}, {wide.c_str(), 120, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    // Every case after the first builds a fresh panel by hand, as TearDown and SetUp would.
    if (&c != cases) {  // a fresh panel
      items.clear();
      XtDestroyWidget(shell);
      SetUp();
    }
    LabelItem* first = add<LabelItem>("label", form, nullptr, "x", true);
    XtVaSetValues(first->widget, XtNwidth, c.other, nullptr);
    SelectItem* s =
        add<SelectItem>("EnumItem", form, first, "mode", std::vector<std::string>{"off", c.choice}, nullptr, nullptr);
    LabelItem* last = add<LabelItem>("label", form, s, "y", true);
    // The width is aligned before realize, and the checks after realize show that realising keeps
    // it.
    unsigned short r = last->align_width(300);
    realize();
    if (c.aligned)
      EXPECT_EQ(r, c.aligned);
    else
      EXPECT_GT(r, 300);
    for (FormItem* i : {static_cast<FormItem*>(first), static_cast<FormItem*>(s), static_cast<FormItem*>(last)})
      EXPECT_EQ(width(i), r);
    std::vector<FormItem*> inside{s->label_item.get()};
    for (auto& b : s->buttons) inside.push_back(b.get());
    for (FormItem* i : inside) {
      Position x;
      Dimension border;
      XtVaGetValues(i->widget, XtNx, &x, XtNborderWidth, &border, nullptr);
      // Equal margins on both sides: each child plus its borders is centred and fills the width r
      // exactly.
      EXPECT_EQ(x + width(i) + 2 * border + x, r);
    }
  }
}

// An integer reads an optional sign and leading spaces and then ignores trailing text, but rejects
// an empty text, a text without digits, and values outside the int range. A real also ignores
// trailing text after the number.
TEST_F(PanelItems, DialogReadsNumbers) {
  struct Case {
    const char* text;
    bool real;
    const char* error;  // null: read
    double value;
  };
  const Case cases[] = {
      {"12abc", false, nullptr, 12},
      {" -7", false, nullptr, -7},
      {"+2147483647", false, nullptr, 2147483647.0},
      {"abc", false, "Bad integer value for 'x (int)'", 0},
      {"", false, "Bad integer value for 'x (int)'", 0},
      {"2147483648", false, "Bad integer value for 'x (int)'", 0},
      {"-99999999999999999999", false, "Bad integer value for 'x (int)'", 0},
      {"2.5e1x", true, nullptr, 25},
      {"-.5", true, nullptr, -0.5},
      {"x", true, "Bad double value for 'r (double)'", 0},
  };
  DialogItem* i = add<DialogItem>("IntItem", form, nullptr, "x (int)", "0", nullptr, nullptr);
  DialogItem* r = add<DialogItem>("FloatItem", form, i, "r (double)", "0.0", nullptr, nullptr);
  int int_value = 0;
  double real_value = 0;
  i->bound_int = &int_value;
  r->bound_double = &real_value;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DialogItem* d = c.real ? r : i;
    XtVaSetValues(d->widget, XtNvalue, c.text, nullptr);
    // Sentinels, so a successful read is seen to have written the bound variable.
    int_value = -1000;
    real_value = -1000;
    const char* error = d->read_value();
    if (c.error) {
      ASSERT_NE(error, nullptr);
      EXPECT_STREQ(error, c.error);
    } else {
      EXPECT_EQ(error, nullptr);
      EXPECT_EQ(c.real ? real_value : int_value, c.value);
    }
  }
  // A chain stops at the first error: the items above are not read.
  XtVaSetValues(i->widget, XtNvalue, "41", nullptr);
  XtVaSetValues(r->widget, XtNvalue, "bad", nullptr);
  int_value = 0;
  // read_chain starts at r and stops at its error, so i above it is never read and int_value keeps
  // 0.
  EXPECT_STREQ(read_chain(r), "Bad double value for 'r (double)'");
  EXPECT_EQ(int_value, 0);
  // reset_item puts the initial text "0" back into the dialog.
  i->reset_item();
  EXPECT_STREQ(XawDialogGetValueString(i->widget), "0");
}

// A press on a dialog activates it on release, unless the pointer left the
// dialog in between; actions with bad parameters do nothing.
TEST_F(PanelItems, DialogPressAndLeave) {
  DialogItem* d = add<DialogItem>("IntItem", form, nullptr, "x (int)", "0", count_activation, nullptr);
  // Realising gives the dialog a window, which the synthesised crossing events need.
  realize();
  // Each action takes the dialog's number as its one parameter; an out-of-range number, a
  // non-number, a negative value, two numbers in one string, no parameter at all or two parameters
  // must do nothing.
  std::string n = std::to_string(d->number);
  String params[] = {const_cast<char*>(n.c_str())};
  auto action = [&](const char* name, String* p, Cardinal count) {
    XtCallActionProc(d->widget, name, nullptr, p, count);
  };
  // Events are built by hand and dispatched straight to the dialog's window, with no server round
  // trip.
  auto crossing = [&](int type, int x, int y) {
    XEvent e{};
    e.xcrossing.type = type;
    e.xcrossing.display = XtDisplay(d->widget);
    e.xcrossing.window = XtWindow(d->widget);
    e.xcrossing.x = x;
    e.xcrossing.y = y;
    e.xcrossing.mode = NotifyNormal;
    e.xcrossing.detail = NotifyAncestor;
    XtDispatchEvent(&e);
  };
  Pixel normal = foreground(d->label_child);
  activations = 0;

  // A press highlights the label; the release activates the dialog and restores the normal colour.
  action("BtnDownInDialogItem", params, 1);
  EXPECT_NE(foreground(d->label_child), normal);
  action("BtnUpInDialogItem", params, 1);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(foreground(d->label_child), normal);

  crossing(EnterNotify, 5, 5);
  EXPECT_EQ(d->highlighted, 1);
  action("BtnDownInDialogItem", params, 1);
  // A leave event at coordinates inside the dialog counts as moving into a child, so the highlight
  // stays; a negative x counts as leaving, which also cancels the press.
  crossing(LeaveNotify, 3, 3);  // into a child: still inside
  EXPECT_EQ(d->highlighted, 1);
  crossing(LeaveNotify, -4, 3);
  EXPECT_EQ(d->highlighted, 0);
  EXPECT_EQ(d->pressed, 0);
  EXPECT_EQ(foreground(d->label_child), normal);
  action("BtnUpInDialogItem", params, 1);
  EXPECT_EQ(activations, 1);

  action("ReturnInDialogItem", params, 1);
  EXPECT_EQ(activations, 2);
  String bad[] = {const_cast<char*>("99999"), const_cast<char*>("x"), const_cast<char*>("-1"),
                  const_cast<char*>("0 1")};
  for (String& b : bad) action("ReturnInDialogItem", &b, 1);
  action("ReturnInDialogItem", params, 0);
  action("ReturnInDialogItem", bad, 2);
  EXPECT_EQ(activations, 2);
}

// display_chain, called on the last item, updates every item above it: an int is shown as is, a
// double with three decimals, the enum through bound_text, and the light by its foreground colour.
TEST_F(PanelItems, OutputItemsShowTheirValues) {
  int n = 0, lit = 0;
  double rate = 0;
  const char* name = "fast";
  LightItem* light = add<LightItem>("BoolItem", form, nullptr, "big");
  ValueItem* vi = add<ValueItem>("IntItem", form, light, "n", "......");
  ValueItem* vd = add<ValueItem>("FloatItem", form, vi, "rate", "......");
  ValueItem* ve = add<ValueItem>("EnumItem", form, vd, "m", "......");
  light->bound = &lit;
  vi->bound_int = &n;
  vd->bound_double = &rate;
  ve->bound_text = [&name] { return name; };
  // A label reads "name : value", and the placeholder stands in until the first display.
  EXPECT_EQ(label(vi->widget), "n : ......");
  Pixel normal = foreground(light->widget);
  n = -17;
  rate = 42.5;
  lit = 1;
  display_chain(ve);
  EXPECT_EQ(label(vi->widget), "n : -17");
  EXPECT_EQ(label(vd->widget), "rate : 42.500");
  EXPECT_EQ(label(ve->widget), "m : fast");
  EXPECT_NE(foreground(light->widget), normal);
  // reset_chain brings back the placeholders and the light's normal colour.
  reset_chain(ve);
  EXPECT_EQ(label(vd->widget), "rate : ......");
  EXPECT_EQ(foreground(light->widget), normal);
}
