/*
 * Athena-widget panel items that stack vertically in a form, each placed below the item given as
 * `above`, which links them into chains walked from the last item upward. The free chain functions
 * read every item's value into its bound variable, display bound values, switch modes or reset
 * items along one chain. Buttons, labels, switches, lights and value labels wrap one widget each,
 * while SelectItem builds its own inner form holding a label and a set of latched switch buttons
 * of which one is on. Widths are aligned up the chain, so every item takes the widest width
 * requested.
 */
#include "simulator/panel_items.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/Toggle.h>

#include <algorithm>
#include <cstdio>

// ---------------------------------------------------------------------------
// The base item and the chains

void FormItem::create(const char* name, WidgetClass widget_class) {
  widget = XtVaCreateManagedWidget(name, widget_class, parent, nullptr);
  // The first item in a chain has no widget above and sits at the top of the form.
  XtVaSetValues(widget, XtNfromVert, above ? above->widget : nullptr, nullptr);
}

void FormItem::set_label(const std::string& text) {
  // The label widgets keep their own copy of the text.
  XtVaSetValues(widget, XtNlabel, text.c_str(), nullptr);
}

void FormItem::hide_border() {
  Pixel background;
  XtVaGetValues(widget, XtNbackground, &background, nullptr);
  XtVaSetValues(widget, XtNborderColor, background, nullptr);
}

unsigned short FormItem::own_width(unsigned short natural, unsigned short requested) {
  unsigned short r = std::max(natural, requested);
  // The width passes up the chain: when an item wanting 80 sits below one of width 120,
  // align_width above returns 120, and both end at 120.
  if (above) r = above->align_width(r);
  XtVaSetValues(widget, XtNwidth, static_cast<Dimension>(r), nullptr);
  return r;
}

unsigned short FormItem::align_width(unsigned short requested) {
  Dimension w;
  XtVaGetValues(widget, XtNwidth, &w, nullptr);
  // The current width serves as the natural width when a lower item asks for alignment.
  return own_width(w, requested);
}

const char* read_chain(FormItem* last) {
  for (FormItem* i = last; i; i = i->above)
    if (const char* error = i->read_value()) return error;
  return nullptr;
}

void display_chain(FormItem* last) {
  // Display stops at the first item whose display_value returns nonzero.
  for (FormItem* i = last; i; i = i->above)
    if (i->display_value()) return;
}

void toggle_chain(FormItem* last) {
  for (FormItem* i = last; i; i = i->above) i->toggle_mode();
}

void reset_chain(FormItem* last) {
  for (FormItem* i = last; i; i = i->above) i->reset_item();
}

namespace {

// Exchanges a widget's foreground and background colours.
void swap_colours(Widget w) {
  Pixel fg, bg;
  XtVaGetValues(w, XtNforeground, &fg, XtNbackground, &bg, nullptr);
  XtVaSetValues(w, XtNforeground, bg, XtNbackground, fg, nullptr);
}

// Adapts a member function to an Xt callback; the client data must be an object of type Item.
template <class Item, void (Item::*Method)()>
void call_method(Widget, XtPointer item, XtPointer) {
  (static_cast<Item*>(item)->*Method)();
}

}  // namespace

// ---------------------------------------------------------------------------
// Buttons and labels

ButtonItem::ButtonItem(const char* name, Widget parent, FormItem* above, const char* label, XtCallbackProc callback,
                       XtPointer client)
    : FormItem(parent, above) {
  create(name, toggleWidgetClass);
  set_label(label);
  // The whole table is replaced, not merged: the toggle's own release
  // production would otherwise notify a second time. One production for the
  // press: set, notify and return to unset.
  XtVaSetValues(widget, XtNtranslations,
                XtParseTranslationTable("\t\t<EnterWindow>:\thighlight()\n"
                                        "\t\t<LeaveWindow>:\treset()\n"
                                        "\t\t<Btn1Down>:\tset() notify() unset()\t"),
                nullptr);
  // The client callback is optional; the button works without one.
  if (callback) XtAddCallback(widget, XtNcallback, callback, client);
}

const char* ButtonItem::read_value() {
  // The toggle's state is written into the bound flag, when there is one.
  if (bound_flag) XtVaGetValues(widget, XtNstate, bound_flag, nullptr);
  return nullptr;
}

LabelItem::LabelItem(const char* name, Widget parent, FormItem* above, const char* label, bool bordered)
    : FormItem(parent, above) {
  create(name, labelWidgetClass);
  set_label(label);
  // Painting the border in the background colour hides it while keeping its width.
  if (!bordered) hide_border();
}

SwitchLabelItem::SwitchLabelItem(const char* name, Widget parent, FormItem* above, const char* a, const char* b,
                                 XtCallbackProc callback, XtPointer client)
    : FormItem(parent, above), label_a(a), label_b(b) {
  create(name, commandWidgetClass);
  set_label(label_a);
  // Xt calls callbacks in the order they were added, so the client callback runs after the label
  // has switched.
  XtAddCallback(widget, XtNcallback, call_method<SwitchLabelItem, &SwitchLabelItem::flip>, this);
  if (callback) XtAddCallback(widget, XtNcallback, callback, client);
}

void SwitchLabelItem::flip() {
  state = !state;
  set_label(state ? label_b : label_a);
}

const char* SwitchLabelItem::read_value() {
  if (bound) *bound = state;
  return nullptr;
}

void SwitchLabelItem::reset_item() {
  // A reset returns to label_a only when label_b is showing.
  if (state) flip();
}

namespace {

void release_switch(Widget, XtPointer item, XtPointer) {
  auto* s = static_cast<SwitchButtonItem*>(item);
  // Added last, so when not latched the button flips back after the client callback, acting as a
  // momentary push.
  if (!s->latched) s->flip();
}

}  // namespace

SwitchButtonItem::SwitchButtonItem(const char* name, Widget parent, FormItem* above, const char* label,
                                   XtCallbackProc callback, XtPointer client)
    : FormItem(parent, above) {
  create(name, commandWidgetClass);
  set_label(label);
  XtAddCallback(widget, XtNcallback, call_method<SwitchButtonItem, &SwitchButtonItem::flip>, this);
  if (callback) XtAddCallback(widget, XtNcallback, callback, client);
  XtAddCallback(widget, XtNcallback, release_switch, this);
}

void SwitchButtonItem::flip() {
  on = !on;
  swap_colours(widget);
}

const char* SwitchButtonItem::read_value() {
  if (bound) *bound = on;
  return nullptr;
}

void SwitchButtonItem::toggle_mode() {
  // Changing mode also switches the button off.
  latched = !latched;
  if (on) flip();
}

void SwitchButtonItem::reset_item() {
  if (on) flip();
  // A reset leaves the button off and unlatched; toggle_mode finds it already off, so it does not
  // flip again.
  if (latched) toggle_mode();
}

// ---------------------------------------------------------------------------
// Output items

LightItem::LightItem(const char* name, Widget parent, FormItem* above, const char* label) : FormItem(parent, above) {
  create(name, labelWidgetClass);
  set_label(label);
  // The colours at creation are kept; a lit light shows them swapped.
  XtVaGetValues(widget, XtNbackground, &normal_background, XtNforeground, &normal_foreground, nullptr);
}

void LightItem::show(bool lit) {
  XtVaSetValues(widget, XtNbackground, lit ? normal_foreground : normal_background, XtNforeground,
                lit ? normal_background : normal_foreground, nullptr);
}

int LightItem::display_value() {
  if (bound) show(*bound != 0);
  return 0;
}

void LightItem::reset_item() { show(false); }

ValueItem::ValueItem(const char* name, Widget parent, FormItem* above, const char* item_name_, const char* initial_)
    : FormItem(parent, above), item_name(item_name_), initial(initial_) {
  create(name, labelWidgetClass);
  reset_item();
}

int ValueItem::display_value() {
  // A text function comes first, then an int, then a double; with none bound the label is just the
  // name and " : ".
  std::string text = item_name + " : ";
  if (bound_text) {
    text += bound_text();
  } else if (bound_int) {
    text += std::to_string(*bound_int);
  } else if (bound_double) {
    char number[64];
    // Three decimals: 2.5 shows as "x : 2.500".
    snprintf(number, sizeof number, "%.3f", *bound_double);
    text += number;
  }
  set_label(text);
  return 0;
}

void ValueItem::reset_item() { set_label(item_name + " : " + initial); }

// ---------------------------------------------------------------------------
// Choices

SelectItem::SelectItem(const char* name, Widget parent, FormItem* above, const char* label,
                       const std::vector<std::string>& names_, XtCallbackProc callback, XtPointer client_)
    : FormItem(parent, above), names(names_), activate_callback(callback), client(client_) {
  create(name, formWidgetClass);
  // The label is first in the inner form, with the buttons chained below it.
  label_item = std::make_unique<LabelItem>("SelectItemLabel", widget, nullptr, label, false);
  FormItem* previous = label_item.get();
  for (size_t k = 0; k < names.size(); k++) {
    // Each Entry carries an index and its owner as client data; the unique_ptr keeps its address
    // fixed as the vector grows.
    entries.push_back(std::make_unique<Entry>(Entry{static_cast<int>(k), this}));
    buttons.push_back(std::make_unique<SwitchButtonItem>("SelectItemButton", widget, previous, names[k].c_str(),
                                                         on_select, entries.back().get()));
    // Latched, so a pressed button stays on until select switches it off.
    buttons.back()->toggle_mode();
    previous = buttons.back().get();
  }
  // One button starts on, so select always has a current button to switch off.
  if (!buttons.empty()) buttons[0]->flip();
}

void SelectItem::on_select(Widget, XtPointer entry, XtPointer) {
  auto* e = static_cast<Entry*>(entry);
  e->owner->select(e->index);
}

// The pressed button has already flipped itself: switching the current one
// off and making the pressed one current leaves exactly one on, also when the
// current one is pressed again.
void SelectItem::select(int k) {
  buttons[current]->flip();
  current = k;
  // The activation callback is called with the SelectItem's widget and client data.
  if (activate_callback) activate_callback(widget, client, nullptr);
}

// The form takes the width of its contents when it is laid out: its natural
// width is that of its widest item, and the label and the buttons all take
// the aligned width.
unsigned short SelectItem::align_width(unsigned short requested) {
  int distance = 0;
  XtVaGetValues(widget, XtNdefaultDistance, &distance, nullptr);
  std::vector<FormItem*> inside{label_item.get()};
  for (auto& b : buttons) inside.push_back(b.get());
  std::vector<int> margins;
  int natural = 0;
  for (FormItem* i : inside) {
    Dimension w = 0, border = 0;
    XtVaGetValues(i->widget, XtNwidth, &w, XtNborderWidth, &border, nullptr);
    // Each inner widget has a margin of twice the sum of the default distance and its border: a
    // distance of 4 and a border of 1 give 10, so a button 60 wide counts as 70.
    margins.push_back(2 * (distance + border));
    natural = std::max(natural, w + margins.back());
  }
  // The natural width is clamped to the range of the width type.
  unsigned short r = own_width(static_cast<unsigned short>(std::min(natural, 0xffff)), requested);
  for (size_t k = 0; k < inside.size(); k++)
    XtVaSetValues(inside[k]->widget, XtNwidth, static_cast<Dimension>(r > margins[k] ? r - margins[k] : 1), nullptr);
  return r;
}

const char* SelectItem::read_value() {
  // The bound function gets the current index only when the group has buttons.
  if (bound && !buttons.empty()) bound(current);
  return nullptr;
}
