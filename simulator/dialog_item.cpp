/*
 * Builds labelled Xaw dialog widgets as form items that run their callback on Return in the value
 * field, or on a button-1 press and release over the dialog. Each item records itself in a
 * process-wide table at its own number. The translations set up in the constructor call actions
 * with that number, and the actions use it to find the item again. Entering the dialog draws a
 * highlight frame through graphics contexts that redraw creates on first use; leaving removes it
 * and cancels a pending press. read_value copies the typed text into whichever string, int or
 * double targets are bound and returns a message for a value that does not parse.
 */
#include <X11/StringDefs.h>
#include <X11/Xaw/Dialog.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "simulator/panel_items.h"

namespace {

// Every dialog item, by number: the actions find their item here from the
// decimal number in their parameter.
std::vector<DialogItem*>& dialog_items() {
  // A function-local static, so the table exists before the first item registers and lasts for the
  // whole process. Destroyed items leave null slots, so the numbers of the other items never
  // shift.
  static std::vector<DialogItem*> items;
  return items;
}

// The item named by an action's one parameter, or null when the parameters
// are not exactly one known item number.
DialogItem* item_of(const String* params, const Cardinal* num_params) {
  if (!num_params || *num_params != 1 || !params || !params[0]) return nullptr;
  char* end;
  errno = 0;
  // Base 10 only. The checks refuse overflow, empty text, trailing characters ("3x"), negative
  // numbers and numbers past the table's end; "07" is accepted as 7.
  long n = strtol(params[0], &end, 10);
  if (errno || end == params[0] || *end || n < 0 || n >= static_cast<long>(dialog_items().size())) return nullptr;
  return dialog_items()[n];
}

// Return in the value field runs the item's callback directly.
void return_action(Widget, XEvent*, String* params, Cardinal* num_params) {
  if (DialogItem* item = item_of(params, num_params)) item->activate();
}

// The press is only recorded and shown by inverting the label colours; activation waits for the
// release.
void button_down_action(Widget, XEvent*, String* params, Cardinal* num_params) {
  if (DialogItem* item = item_of(params, num_params)) {
    item->pressed = 1;
    item->swap_label_colours();
  }
}

void button_up_action(Widget, XEvent*, String* params, Cardinal* num_params) {
  DialogItem* item = item_of(params, num_params);
  // The callback runs only if this item still holds a press that a leave has not cancelled;
  // swapping again restores the label colours.
  if (item && item->pressed) {
    item->pressed = 0;
    item->swap_label_colours();
    item->activate();
  }
}

// The message of a failed read; valid until the next one.
std::string read_error;

// The message lives in a file-level string so the returned pointer outlives the call.
const char* bad_value(const char* what, const std::string& label) {
  read_error = std::string("Bad ") + what + " value for '" + label + "'";
  return read_error.c_str();
}

// The number at the start of text (after blanks), as "%d" reads it, but
// refusing what does not fit in an int.
bool read_int(const char* text, int* value) {
  char* end;
  errno = 0;
  // Leading blanks are skipped and trailing text is ignored, so "12abc" reads as 12. The value is
  // parsed as long long, so "3000000000" parses and is then refused by the int range check.
  long long n = strtoll(text, &end, 10);
  if (end == text || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
  *value = static_cast<int>(n);
  return true;
}

bool read_double(const char* text, double* value) {
  char* end;
  // Like read_int, this fails only when no number starts the text; trailing text is ignored.
  double d = strtod(text, &end);
  if (end == text) return false;
  *value = d;
  return true;
}

}  // namespace

void DialogItem::register_actions(XtAppContext app) {
  // The casts are needed because the action name field is a non-const String.
  static XtActionsRec actions[] = {
      {const_cast<char*>("ReturnInDialogItem"), return_action},
      {const_cast<char*>("BtnDownInDialogItem"), button_down_action},
      {const_cast<char*>("BtnUpInDialogItem"), button_up_action},
  };
  XtAppAddActions(app, actions, XtNumber(actions));
}

DialogItem::DialogItem(const char* name, Widget parent, FormItem* above, const char* label_, const char* initial_,
                       XtCallbackProc callback, XtPointer client_)
    : FormItem(parent, above),
      label(label_),
      initial(initial_),
      activate_callback(callback),
      client(client_),
      number(static_cast<int>(dialog_items().size())) {
  // The number was taken as the table size before this push, so dialog_items()[number] is this
  // item.
  dialog_items().push_back(this);
  widget = XtVaCreateManagedWidget(name, dialogWidgetClass, parent, XtNlabel, label.c_str(), XtNvalue, initial.c_str(),
                                   nullptr);
  // Places the item below the one above it in the form; a null above leaves no vertical
  // attachment.
  XtVaSetValues(widget, XtNfromVert, above ? above->widget : nullptr, nullptr);
  // Either child may be missing, which is why every later use checks for null.
  label_child = XtNameToWidget(widget, "label");
  value_child = XtNameToWidget(widget, "value");
  XtAddEventHandler(widget, EnterWindowMask, False, on_enter, this);
  XtAddEventHandler(widget, LeaveWindowMask, False, on_leave, this);
  std::string n = std::to_string(number);
  // Item 3, for example, gets "<Key>Return: ReturnInDialogItem(3)", which item_of turns back into
  // this item.
  if (value_child)
    XtOverrideTranslations(value_child,
                           XtParseTranslationTable(("\t\t<Key>Return: ReturnInDialogItem(" + n + ")\t").c_str()));
  XtOverrideTranslations(
      widget,
      XtParseTranslationTable(
          ("\t\t<Btn1Down>: BtnDownInDialogItem(" + n + ")\n\t\t<Btn1Up>:   BtnUpInDialogItem(" + n + ")\t").c_str()));
}

DialogItem::~DialogItem() {
  // Later actions that still carry this number then find null instead of a dangling pointer.
  dialog_items()[number] = nullptr;
  // The contexts are freed on the display recorded when redraw created them.
  if (frame_gc) XFreeGC(gc_display, frame_gc);
  if (plain_gc) XFreeGC(gc_display, plain_gc);
}

void DialogItem::swap_label_colours() {
  if (!label_child) return;
  Pixel fg, bg;
  XtVaGetValues(label_child, XtNforeground, &fg, XtNbackground, &bg, nullptr);
  XtVaSetValues(label_child, XtNforeground, bg, XtNbackground, fg, nullptr);
}

void DialogItem::activate() {
  if (activate_callback) activate_callback(widget, client, nullptr);
}

void DialogItem::on_enter(Widget, XtPointer p, XEvent*, Boolean*) {
  auto* item = static_cast<DialogItem*>(p);
  // A repeated enter is ignored. Redrawing needs the window, so it is skipped until the widget is
  // realized.
  if (item->highlighted) return;
  item->highlighted = 1;
  if (XtIsRealized(item->widget)) item->redraw();
}

void DialogItem::on_leave(Widget, XtPointer p, XEvent* event, Boolean*) {
  auto* item = static_cast<DialogItem*>(p);
  if (!item->highlighted) return;
  Dimension width, height;
  XtVaGetValues(item->widget, XtNwidth, &width, XtNheight, &height, nullptr);
  int x = event->xcrossing.x, y = event->xcrossing.y;
  // Moving into a child of the dialog is no leaving.
  if (x >= 0 && y >= 0 && x < width && y < height) return;
  // Leaving while pressed also cancels the press and restores the colours, so a release elsewhere
  // does not activate the item.
  item->highlighted = 0;
  if (XtIsRealized(item->widget)) item->redraw();
  if (item->pressed) {
    item->pressed = 0;
    item->swap_label_colours();
  }
}

// The frame is drawn in the label's foreground around the children; the
// plain context paints the inside back in the dialog's background.
void DialogItem::redraw() {
  Display* display = XtDisplay(widget);
  Window window = XtWindow(widget);
  // The contexts are made on the first redraw, once a window exists. Their colours are read then,
  // so later colour changes do not reach them.
  if (!frame_gc) {
    Pixel background, label_foreground = 0;
    XtVaGetValues(widget, XtNbackground, &background, nullptr);
    if (label_child) XtVaGetValues(label_child, XtNforeground, &label_foreground, nullptr);
    XGCValues values;
    values.line_width = thickness;
    values.cap_style = CapProjecting;
    unsigned long mask = GCForeground | GCBackground | GCLineWidth | GCCapStyle;
    values.foreground = label_foreground;
    values.background = background;
    frame_gc = XCreateGC(display, window, mask, &values);
    values.foreground = background;
    values.background = label_foreground;
    plain_gc = XCreateGC(display, window, mask, &values);
    gc_display = display;
  }
  Dimension width, height;
  XtVaGetValues(widget, XtNwidth, &width, XtNheight, &height, nullptr);
  // Highlighted, the whole area is filled with the frame colour and then the inside in the
  // background colour, leaving a border. With width 100 and thickness 2, the inside is 96 wide
  // starting at 2. Unhighlighted, a single plain fill erases the frame.
  XFillRectangle(display, window, highlighted ? frame_gc : plain_gc, 0, 0, width, height);
  // Without this guard, a dialog narrower than two thicknesses would get a negative inner size.
  if (highlighted && width > 2 * thickness && height > 2 * thickness)
    XFillRectangle(display, window, plain_gc, thickness, thickness, width - 2 * thickness, height - 2 * thickness);
  XFlush(display);
}

int DialogItem::margin() {
  int distance = 0;
  Dimension border = 0;
  XtVaGetValues(widget, XtNdefaultDistance, &distance, XtNborderWidth, &border, nullptr);
  // Counts both sides: a distance of 4 and a border of 1 give 10.
  return 2 * (distance + border);
}

unsigned short DialogItem::align_width(unsigned short requested) {
  Dimension label_width = 0;
  if (label_child) XtVaGetValues(label_child, XtNwidth, &label_width, nullptr);
  int m = margin();
  unsigned short r = own_width(static_cast<unsigned short>(label_width + m), requested);
  // The children get the width left after the margin, at least 1: a result of 120 with a margin of
  // 10 gives 110.
  Dimension inner = static_cast<Dimension>(r > m ? r - m : 1);
  if (label_child) XtVaSetValues(label_child, XtNwidth, inner, nullptr);
  if (value_child) XtVaSetValues(value_child, XtNwidth, inner, nullptr);
  return r;
}

const char* DialogItem::read_value() {
  const char* result = nullptr;
  const char* text = XawDialogGetValueString(widget);
  // Null text is treated as empty, so a bound int or double then fails to read.
  if (!text) text = "";
  // Every bound target is tried. If both the int and the double fail, the double's message is the
  // one returned. A failed read leaves its target unchanged.
  if (bound_text) *bound_text = text;
  if (bound_int && !read_int(text, bound_int)) result = bad_value("integer", label);
  if (bound_double && !read_double(text, bound_double)) result = bad_value("double", label);
  return result;
}

// Only the displayed text is restored; bound targets change only at the next read_value.
void DialogItem::reset_item() { XtVaSetValues(widget, XtNvalue, initial.c_str(), nullptr); }
