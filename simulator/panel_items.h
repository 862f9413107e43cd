// Panel items: small wrappers of Athena widgets stacked vertically in a Form,
// each connected to a variable of the program. Input items copy what the user
// set into their bound variable on read_value; output items show theirs on
// display_value. The items of one panel are chained upwards through their
// item above; every chain operation starts at the last item.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FormItem {
 public:
  Widget widget = nullptr;
  Widget parent;    // a Form
  FormItem* above;  // null for the first item of a chain

  FormItem(Widget parent, FormItem* above) : parent(parent), above(above) {}
  FormItem(const FormItem&) = delete;
  FormItem& operator=(const FormItem&) = delete;
  virtual ~FormItem() = default;

  // Gives this item and every item above it the same width: the largest of
  // requested and their natural widths. Returns that width.
  virtual unsigned short align_width(unsigned short requested);
  // Copies the widget's value into the bound variable; null, or an error text.
  virtual const char* read_value() { return nullptr; }
  // Shows the bound variable; non-zero stops a display chain.
  virtual int display_value() { return 0; }
  // Switches between the immediate and the composing mode of the panel.
  virtual void toggle_mode() {}
  virtual void reset_item() {}

  // Hides the border by painting it in the background colour.
  void hide_border();

 protected:
  // Creates the managed widget under the parent and places it below the item above.
  void create(const char* name, WidgetClass widget_class);
  void set_label(const std::string& text);
  unsigned short own_width(unsigned short natural, unsigned short requested);
};

// The chain operations, from last upwards.
const char* read_chain(FormItem* last);  // the first error text, or null
void display_chain(FormItem* last);
void toggle_chain(FormItem* last);
void reset_chain(FormItem* last);

// A push button whose press runs its callback.
class ButtonItem : public FormItem {
 public:
  Boolean* bound_flag = nullptr;
  ButtonItem(const char* name, Widget parent, FormItem* above, const char* label, XtCallbackProc callback,
             XtPointer client);
  const char* read_value() override;
};

class LabelItem : public FormItem {
 public:
  LabelItem(const char* name, Widget parent, FormItem* above, const char* label, bool bordered);
};

// A button whose label alternates between two texts at each press.
class SwitchLabelItem : public FormItem {
 public:
  std::string label_a, label_b;
  unsigned char state = 0;  // 0 = label A shown
  int* bound = nullptr;
  SwitchLabelItem(const char* name, Widget parent, FormItem* above, const char* label_a, const char* label_b,
                  XtCallbackProc callback, XtPointer client);
  const char* read_value() override;
  void reset_item() override;
  void flip();
};

// A Boolean button: on (in reverse video) only while its callback runs, or,
// latched, until pressed again.
class SwitchButtonItem : public FormItem {
 public:
  unsigned char latched = 0;
  unsigned char on = 0;
  int* bound = nullptr;
  SwitchButtonItem(const char* name, Widget parent, FormItem* above, const char* label, XtCallbackProc callback,
                   XtPointer client);
  const char* read_value() override;
  void toggle_mode() override;
  void reset_item() override;
  void flip();
};

// A labelled text field for an int, a real or a text; Return, or a click on
// the item, activates it.
class DialogItem : public FormItem {
 public:
  std::string label;
  std::string initial;
  std::string* bound_text = nullptr;
  int* bound_int = nullptr;
  double* bound_double = nullptr;
  short highlighted = 0;
  short thickness = 2;
  GC frame_gc = nullptr;  // created on the realised window, at the first redraw
  GC plain_gc = nullptr;
  Display* gc_display = nullptr;
  int pressed = 0;
  Widget label_child = nullptr;
  Widget value_child = nullptr;
  XtCallbackProc activate_callback;
  XtPointer client;
  int number;  // the item's index in the table that the actions search

  DialogItem(const char* name, Widget parent, FormItem* above, const char* label, const char* initial,
             XtCallbackProc callback, XtPointer client);
  ~DialogItem() override;
  unsigned short align_width(unsigned short requested) override;
  const char* read_value() override;
  void reset_item() override;

  // The text field's actions, registered once per application.
  static void register_actions(XtAppContext app);

  void redraw();
  void activate();
  void swap_label_colours();

 private:
  int margin();
  static void on_enter(Widget, XtPointer item, XEvent*, Boolean*);
  static void on_leave(Widget, XtPointer item, XEvent* event, Boolean*);
};

// Shows a Boolean in reverse video when true.
class LightItem : public FormItem {
 public:
  int* bound = nullptr;
  Pixel normal_background = 0, normal_foreground = 0;
  LightItem(const char* name, Widget parent, FormItem* above, const char* label);
  int display_value() override;
  void reset_item() override;

 private:
  void show(bool lit);
};

// Shows "name : value" for an int, a real or a text.
class ValueItem : public FormItem {
 public:
  int* bound_int = nullptr;
  double* bound_double = nullptr;
  std::function<const char*()> bound_text;  // an enumerated value's name
  std::string item_name;
  std::string initial;
  ValueItem(const char* name, Widget parent, FormItem* above, const char* item_name, const char* initial);
  int display_value() override;
  void reset_item() override;
};

// One choice among named constants: a label and one latched button per choice,
// exactly one of them on.
class SelectItem : public FormItem {
 public:
  // Called by read_value with the index of the current choice.
  std::function<void(int)> bound;
  std::unique_ptr<LabelItem> label_item;
  int current = 0;
  std::vector<std::string> names;
  std::vector<std::unique_ptr<SwitchButtonItem>> buttons;
  XtCallbackProc activate_callback;
  XtPointer client;

  SelectItem(const char* name, Widget parent, FormItem* above, const char* label, const std::vector<std::string>& names,
             XtCallbackProc callback, XtPointer client);
  unsigned short align_width(unsigned short requested) override;
  const char* read_value() override;
  void select(int k);

 private:
  struct Entry {
    int index;
    SelectItem* owner;
  };
  std::vector<std::unique_ptr<Entry>> entries;
  static void on_select(Widget, XtPointer entry, XtPointer);
};
