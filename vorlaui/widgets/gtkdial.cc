// The dial: a gauge of an adjustment's value, painted into an off-screen
// picture that is also its window's background, and turned by dragging
// its pointer.

#include "gtkdial.h"

#include <math.h>
#include <string.h>

#include <cmath>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-type-register.h"
#include "widgets/vorla-time-source.h"

namespace {

constexpr int kMinSize = 75;
constexpr int kMaxSize = 200;
constexpr double kRadiusShare = 0.45;
constexpr guint kDelayMs = 300;

// The scale runs from 210 degrees (lower) clockwise to -30 degrees (upper).
constexpr double kLowerAngle = 7.0 * G_PI / 6.0;
constexpr double kUpperAngle = -G_PI / 6.0;
constexpr double kSweep = 4.0 * G_PI / 3.0;
constexpr int kTicks = 25;  // every 10 degrees over the 240
constexpr int kLongTickEvery = 6;

GtkWidgetClass *parent_class = nullptr;

int centre_x(const GtkWidget *widget) { return widget->allocation.width / 2; }
int centre_y(const GtkWidget *widget) { return widget->allocation.height / 2; }

// An adjustment whose bounds coincide has no scale: its pointer rests at
// the lower end instead of dividing by the empty range, and so it does
// where the value's place on the scale is no number (infinite bounds).
// Bounds so far apart that their distance overflows are halved first.
double angle_of(const GtkAdjustment *adj, double value) {
  double range = adj->upper - adj->lower;
  if (range == 0.0) return kLowerAngle;
  double share = std::isfinite(range)
                     ? (value - adj->lower) / range
                     : (value / 2 - adj->lower / 2) / (adj->upper / 2 - adj->lower / 2);
  if (std::isnan(share)) return kLowerAngle;
  return kLowerAngle - CLAMP(share, 0.0, 1.0) * kSweep;
}

// An upper bound of 0 (a dial made without an adjustment) shows 0 %.
gfloat percent_of(const GtkAdjustment *adj, double value) {
  return adj->upper == 0.0 ? 0.0f : gfloat(value / adj->upper);
}

void paint_text(GtkDial *dial) {
  GtkWidget *widget = GTK_WIDGET(dial);
  gchar *text = g_strdup_printf("%3.0f%%", 100.0 * dial->percent);
  PangoLayout *layout = gtk_widget_create_pango_layout(widget, text);
  g_free(text);
  int width, ascent = pango_layout_get_baseline(layout) / PANGO_SCALE;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  int baseline = int(centre_y(widget) - sin(kLowerAngle) * dial->dial_radius +
                     dial->needle_width / 2 + ascent + 1);
  gdk_draw_layout(dial->offscreen, widget->style->black_gc, centre_x(widget) - width / 2,
                  baseline - ascent, layout);
  g_object_unref(layout);
}

void paint_border(GtkDial *dial) {
  GtkWidget *widget = GTK_WIDGET(dial);
  GtkStyle *style = widget->style;
  GdkDrawable *d = dial->offscreen;
  int r = widget->allocation.width - 1, b = widget->allocation.height - 1;
  GtkStateType normal = GTK_STATE_NORMAL;
  gdk_draw_line(d, style->light_gc[normal], 0, b, r, b);
  gdk_draw_line(d, style->light_gc[normal], r, 0, r, b);
  gdk_draw_line(d, style->bg_gc[normal], 1, b - 1, r - 1, b - 1);
  gdk_draw_line(d, style->bg_gc[normal], r - 1, 1, r - 1, b - 1);
  gdk_draw_line(d, style->black_gc, 0, 0, r, 0);
  gdk_draw_line(d, style->black_gc, 0, 0, 0, b);
  gdk_draw_line(d, style->dark_gc[normal], 1, 1, r - 1, 1);
  gdk_draw_line(d, style->dark_gc[normal], 1, 1, 1, b - 1);
}

void paint(GtkDial *dial) {
  if (!dial->offscreen) return;
  GtkWidget *widget = GTK_WIDGET(dial);
  GtkStyle *style = widget->style;
  GdkGC *fg = style->fg_gc[GTK_WIDGET_STATE(widget)];
  int xc = centre_x(widget), yc = centre_y(widget);
  int r = dial->dial_radius, w = dial->needle_width;

  gdk_draw_rectangle(dial->offscreen, style->bg_gc[GTK_STATE_NORMAL], TRUE, 0, 0,
                     widget->allocation.width, widget->allocation.height);

  for (int i = 0; i < kTicks; ++i) {
    double theta = i * G_PI / 18.0 + kUpperAngle;
    int length = i % kLongTickEvery == 0 ? w : w / 2;
    double c = cos(theta), s = sin(theta);
    gdk_draw_line(dial->offscreen, fg, int(xc + c * (r - length)), int(yc - s * (r - length)),
                  int(xc + c * r), int(yc - s * r));
  }

  paint_text(dial);

  double a = dial->needle_angle, s = sin(a), c = cos(a);
  GdkPoint points[3] = {{int(xc + s * w / 2), int(yc + c * w / 2)},
                        {int(xc + c * r), int(yc - s * r)},
                        {int(xc - s * w / 2), int(yc - c * w / 2)}};
  gdk_draw_polygon(dial->offscreen, fg, TRUE, points, 3);

  paint_border(dial);

  if (widget->window) {
    gdk_window_set_back_pixmap(widget->window, dial->offscreen, FALSE);
    gdk_window_clear(widget->window);
  }
}

void make_picture(GtkDial *dial) {
  GtkWidget *widget = GTK_WIDGET(dial);
  if (!GTK_WIDGET_REALIZED(widget)) return;
  if (dial->offscreen) g_object_unref(dial->offscreen);
  dial->offscreen = gdk_pixmap_new(widget->window, MAX(widget->allocation.width, 1),
                                   MAX(widget->allocation.height, 1), -1);
  paint(dial);
}

void emit_value_changed(GtkDial *dial) {
  gtk_signal_emit_by_name(GTK_OBJECT(dial->adjustment), "value_changed");
}

// Brings the picture up to the adjustment, first putting its value back
// between its bounds. The "value_changed" that this sends may reach an
// application's handler that destroys the dial, and with it the
// adjustment it alone held, or gives it another adjustment, which is then
// shown already: FALSE, and the caller stops, keeping the dial (Held)
// when it goes on using it.
bool update(GtkDial *dial) {
  GtkAdjustment *adj = dial->adjustment;
  // A value that is no number lies nowhere on the scale: it goes to the
  // lower bound. Kept, it would differ from itself at every update. Bounds
  // the wrong way round hold no value: the lower one wins, as in GTK's own
  // setter, so that the value put back stays put.
  double value = std::isnan(adj->value) ? adj->lower : MAX(MIN(adj->value, adj->upper), adj->lower);
  if (value != adj->value) {
    vorla::Held keep_dial(dial), keep_adjustment(adj);
    adj->value = value;
    emit_value_changed(dial);
    if (dial->adjustment != adj) return false;
  }
  dial->percent = percent_of(adj, adj->value);
  dial->needle_angle = gfloat(angle_of(adj, adj->value));
  paint(dial);
  return true;
}

void adjustment_changed(GtkAdjustment *adj, GtkDial *dial) {
  if (dial->last_value == gfloat(adj->value) && dial->last_lower == gfloat(adj->lower) &&
      dial->last_upper == gfloat(adj->upper))
    return;
  vorla::Held hold(dial);
  if (!update(dial)) return;
  dial->last_value = gfloat(adj->value);
  dial->last_lower = gfloat(adj->lower);
  dial->last_upper = gfloat(adj->upper);
}

void adjustment_value_changed(GtkAdjustment *adj, GtkDial *dial) {
  if (dial->last_value == gfloat(adj->value)) return;
  vorla::Held hold(dial);
  if (!update(dial)) return;
  dial->last_value = gfloat(adj->value);
}

// Only the dial's own handlers go: an application's handler on the same
// adjustment may carry the dial as its data too.
void release_adjustment(GtkDial *dial) {
  if (!dial->adjustment) return;
  g_signal_handlers_disconnect_by_func(dial->adjustment,
                                       reinterpret_cast<gpointer>(adjustment_changed), dial);
  g_signal_handlers_disconnect_by_func(dial->adjustment,
                                       reinterpret_cast<gpointer>(adjustment_value_changed), dial);
  gtk_object_unref(GTK_OBJECT(dial->adjustment));
  dial->adjustment = nullptr;
}

gboolean delayed_update(gpointer data) {
  GtkDial *dial = GTK_DIAL(data);
  dial->delay_timer = 0;
  if (dial->update_policy == GTK_UPDATE_DELAYED) emit_value_changed(dial);
  return FALSE;
}

// The pointer follows the mouse to (x, y), within the scale.
void follow_mouse(GtkDial *dial, int x, int y) {
  if (dial->view_only) return;
  GtkWidget *widget = GTK_WIDGET(dial);
  GtkAdjustment *adj = dial->adjustment;
  double old_value = adj->value;
  double angle = atan2(double(centre_y(widget) - y), double(x - centre_x(widget)));
  if (angle < -G_PI / 2.0) angle += 2.0 * G_PI;
  angle = CLAMP(angle, kUpperAngle, kLowerAngle);
  adj->value = adj->lower + (kLowerAngle - angle) * (adj->upper - adj->lower) / kSweep;
  if (adj->value == old_value) return;
  if (dial->update_policy == GTK_UPDATE_CONTINUOUS) {
    emit_value_changed(dial);
    return;
  }
  update(dial);
  if (dial->update_policy == GTK_UPDATE_DELAYED) {
    vorla::remove_timeout(&dial->delay_timer);
    dial->delay_timer = vorla::time_source().add_timeout(kDelayMs, delayed_update, dial);
  }
}

void gtk_dial_class_init(GtkDialClass *klass);
void gtk_dial_init(GtkDial *dial);

}  // namespace

VORLA_DEFINE_TYPE(gtk_dial_get_type, GtkDial, GtkDialClass, GTK_TYPE_WIDGET, gtk_dial_class_init,
                  gtk_dial_init)

namespace {

void gtk_dial_destroy(GtkObject *object);
void gtk_dial_realize(GtkWidget *widget);
void gtk_dial_unrealize(GtkWidget *widget);
void gtk_dial_size_request(GtkWidget *widget, GtkRequisition *requisition);
void gtk_dial_size_allocate(GtkWidget *widget, GtkAllocation *allocation);
gint gtk_dial_expose(GtkWidget *widget, GdkEventExpose *event);
gint gtk_dial_button_press(GtkWidget *widget, GdkEventButton *event);
gint gtk_dial_button_release(GtkWidget *widget, GdkEventButton *event);
gint gtk_dial_motion_notify(GtkWidget *widget, GdkEventMotion *event);
gboolean gtk_dial_grab_broken(GtkWidget *widget, GdkEventGrabBroken *event);
void gtk_dial_grab_notify(GtkWidget *widget, gboolean was_grabbed);
void gtk_dial_state_changed(GtkWidget *widget, GtkStateType previous);

void gtk_dial_class_init(GtkDialClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);

  parent_class = static_cast<GtkWidgetClass *>(gtk_type_class(GTK_TYPE_WIDGET));

  object_class->destroy = gtk_dial_destroy;

  widget_class->realize = gtk_dial_realize;
  widget_class->unrealize = gtk_dial_unrealize;
  widget_class->size_request = gtk_dial_size_request;
  widget_class->size_allocate = gtk_dial_size_allocate;
  widget_class->expose_event = gtk_dial_expose;
  widget_class->button_press_event = gtk_dial_button_press;
  widget_class->button_release_event = gtk_dial_button_release;
  widget_class->motion_notify_event = gtk_dial_motion_notify;
  widget_class->grab_broken_event = gtk_dial_grab_broken;
  widget_class->grab_notify = gtk_dial_grab_notify;
  widget_class->state_changed = gtk_dial_state_changed;
}

void gtk_dial_init(GtkDial *dial) {
  dial->offscreen = nullptr;
  dial->adjustment = nullptr;
  dial->update_policy = GTK_UPDATE_CONTINUOUS;
  dial->view_only = 0;
  dial->held_button = 0;
  dial->dial_radius = 0;
  dial->needle_width = 0;
  dial->delay_timer = 0;
  dial->needle_angle = 0.0f;
  dial->percent = 0.0f;
  dial->last_value = dial->last_lower = dial->last_upper = 0.0f;
}

// GTK 2 may run destroy twice: everything here tolerates an emptied dial.
void gtk_dial_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(GTK_IS_DIAL(object));
  GtkDial *dial = GTK_DIAL(object);
  // Marks the dial as shut down for an adjustment given after.
  vorla::first_destroy(object);
  vorla::remove_timeout(&dial->delay_timer);
  if (dial->held_button) {
    gtk_grab_remove(GTK_WIDGET(dial));
    dial->held_button = 0;
  }
  release_adjustment(dial);
  vorla::clear(dial->offscreen, g_object_unref);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void gtk_dial_realize(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(GTK_IS_DIAL(widget));
  GTK_WIDGET_SET_FLAGS(widget, GTK_REALIZED);

  GdkWindowAttr attributes;
  memset(&attributes, 0, sizeof attributes);
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = widget->allocation.width;
  attributes.height = widget->allocation.height;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK |
                          GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                          GDK_POINTER_MOTION_MASK | GDK_POINTER_MOTION_HINT_MASK;
  attributes.visual = gtk_widget_get_visual(widget);
  attributes.colormap = gtk_widget_get_colormap(widget);
  gint mask = GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL | GDK_WA_COLORMAP;
  widget->window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes, mask);
  gdk_window_set_user_data(widget->window, widget);

  widget->style = gtk_style_attach(widget->style, widget->window);
  gtk_style_set_background(widget->style, widget->window, GTK_STATE_ACTIVE);
  make_picture(GTK_DIAL(widget));
}

// The picture was made for the window that goes: the next realization
// makes one for its own window.
void gtk_dial_unrealize(GtkWidget *widget) {
  vorla::clear(GTK_DIAL(widget)->offscreen, g_object_unref);
  parent_class->unrealize(widget);
}

void gtk_dial_size_request(GtkWidget *widget, GtkRequisition *requisition) {
  if (requisition->width < kMinSize || requisition->height < kMinSize)
    requisition->width = requisition->height = kMinSize;
  if (requisition->width > kMaxSize || requisition->height > kMaxSize)
    requisition->width = requisition->height = kMaxSize;
  (void)widget;
}

void gtk_dial_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(GTK_IS_DIAL(widget));
  GtkDial *dial = GTK_DIAL(widget);
  widget->allocation = *allocation;
  if (GTK_WIDGET_REALIZED(widget))
    gdk_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  dial->dial_radius = int(MIN(allocation->width, allocation->height) * kRadiusShare);
  dial->needle_width = dial->dial_radius / 5;
  make_picture(dial);
}

gint gtk_dial_expose(GtkWidget *widget, GdkEventExpose *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(GTK_IS_DIAL(widget), FALSE);
  GtkDial *dial = GTK_DIAL(widget);
  if (event->count > 0 || !GTK_WIDGET_DRAWABLE(widget) || !dial->offscreen) return FALSE;
  gdk_draw_drawable(widget->window, widget->style->fg_gc[GTK_WIDGET_STATE(widget)], dial->offscreen,
                    event->area.x, event->area.y, event->area.x, event->area.y, event->area.width,
                    event->area.height);
  return FALSE;
}

gint gtk_dial_button_press(GtkWidget *widget, GdkEventButton *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(GTK_IS_DIAL(widget), FALSE);
  GtkDial *dial = GTK_DIAL(widget);
  if (dial->held_button || !dial->adjustment) return FALSE;
  // The press is on the pointer when it lies within half the pointer's
  // width of its axis, and not far behind the centre.
  int dx = int(event->x) - centre_x(widget);
  int dy = centre_y(widget) - int(event->y);
  double s = sin(dial->needle_angle), c = cos(dial->needle_angle);
  double along = s * dy + c * dx;
  double across = fabs(s * dx - c * dy);
  if (across < dial->needle_width / 2 && along > -dial->needle_width) {
    gtk_grab_add(widget);
    dial->held_button = guint8(event->button);
    follow_mouse(dial, int(event->x), int(event->y));
    // The press turns the dial: it is no press of the widgets around it
    // (whose popup menu would take the turn's pointer away).
    return TRUE;
  }
  return FALSE;
}

// Ends the turn of the held button as its release does.
void end_turn(GtkDial *dial) {
  gtk_grab_remove(GTK_WIDGET(dial));
  dial->held_button = 0;
  if (dial->update_policy == GTK_UPDATE_DELAYED) vorla::remove_timeout(&dial->delay_timer);
  if (dial->update_policy != GTK_UPDATE_CONTINUOUS &&
      dial->last_value != gfloat(dial->adjustment->value))
    emit_value_changed(dial);
}

gint gtk_dial_button_release(GtkWidget *widget, GdkEventButton *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(GTK_IS_DIAL(widget), FALSE);
  GtkDial *dial = GTK_DIAL(widget);
  if (dial->held_button != event->button) return FALSE;
  end_turn(dial);
  return FALSE;
}

// The pointer grab of the press ends when the dial's window is hidden (or
// another grab takes the pointer), and its release then goes elsewhere:
// the turn ends here, or the dial's own grab would keep every other
// window of the application from its input.
gboolean gtk_dial_grab_broken(GtkWidget *widget, GdkEventGrabBroken *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(GTK_IS_DIAL(widget), FALSE);
  GtkDial *dial = GTK_DIAL(widget);
  if (!event->keyboard && dial->held_button) end_turn(dial);
  return FALSE;
}

// Another widget's GTK grab (a modal window, a popup menu) takes the
// dial's input, and an insensitive dial is given no events: the release
// would never come, and the next press would find the button still held.
void gtk_dial_grab_notify(GtkWidget *widget, gboolean was_grabbed) {
  GtkDial *dial = GTK_DIAL(widget);
  if (!was_grabbed && dial->held_button) end_turn(dial);
}

// The picture is drawn in the foreground of the dial's state: a new state
// paints it again.
void gtk_dial_state_changed(GtkWidget *widget, GtkStateType) {
  GtkDial *dial = GTK_DIAL(widget);
  if (!GTK_WIDGET_IS_SENSITIVE(widget) && dial->held_button) end_turn(dial);
  paint(dial);
}

gint gtk_dial_motion_notify(GtkWidget *widget, GdkEventMotion *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(GTK_IS_DIAL(widget), FALSE);
  GtkDial *dial = GTK_DIAL(widget);
  if (!dial->held_button) return FALSE;
  int x = int(event->x), y = int(event->y);
  GdkModifierType mods = GdkModifierType(event->state);
  if (event->is_hint || event->window != widget->window)
    gdk_window_get_pointer(widget->window, &x, &y, &mods);
  guint mask = 0;
  switch (dial->held_button) {
    case 1: mask = GDK_BUTTON1_MASK; break;
    case 2: mask = GDK_BUTTON2_MASK; break;
    case 3: mask = GDK_BUTTON3_MASK; break;
    default: break;
  }
  if (mods & mask) follow_mouse(dial, x, y);
  return FALSE;
}

}  // namespace

GtkWidget *gtk_dial_new(GtkAdjustment *adjustment) {
  GtkDial *dial = GTK_DIAL(gtk_type_new(gtk_dial_get_type()));
  if (!adjustment) adjustment = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0));
  gtk_dial_set_adjustment(dial, adjustment);
  return GTK_WIDGET(dial);
}

GtkAdjustment *gtk_dial_get_adjustment(GtkDial *dial) {
  vorla_return_val_if_fail(dial != NULL, nullptr);
  vorla_return_val_if_fail(GTK_IS_DIAL(dial), nullptr);
  return dial->adjustment;
}

void gtk_dial_set_view_only(GtkDial *dial, gboolean view_only) {
  vorla_return_if_fail(dial != NULL);
  vorla_return_if_fail(GTK_IS_DIAL(dial));
  dial->view_only = view_only ? 1 : 0;
}

void gtk_dial_set_update_policy(GtkDial *dial, GtkUpdateType policy) {
  vorla_return_if_fail(dial != NULL);
  vorla_return_if_fail(GTK_IS_DIAL(dial));
  dial->update_policy = unsigned(policy) & 3u;
}

void gtk_dial_set_adjustment(GtkDial *dial, GtkAdjustment *adjustment) {
  vorla_return_if_fail(dial != NULL);
  vorla_return_if_fail(GTK_IS_DIAL(dial));
  vorla_return_if_fail(adjustment != NULL);
  gtk_object_ref(GTK_OBJECT(adjustment));
  gtk_object_sink(GTK_OBJECT(adjustment));
  // A dial held past its destroy lets the adjustment go at once, as its
  // destroy let its own go, and follows it with no handler.
  if (vorla::destroyed(GTK_OBJECT(dial))) {
    gtk_object_unref(GTK_OBJECT(adjustment));
    return;
  }
  release_adjustment(dial);
  dial->adjustment = adjustment;
  gtk_signal_connect(GTK_OBJECT(adjustment), "changed", GTK_SIGNAL_FUNC(adjustment_changed), dial);
  gtk_signal_connect(GTK_OBJECT(adjustment), "value_changed",
                     GTK_SIGNAL_FUNC(adjustment_value_changed), dial);
  dial->last_value = gfloat(adjustment->value);
  dial->last_lower = gfloat(adjustment->lower);
  dial->last_upper = gfloat(adjustment->upper);
  update(dial);
}

gfloat gtk_dial_set_percentage(GtkDial *dial, gfloat percent) {
  vorla_return_val_if_fail(dial != NULL, 0.0f);
  vorla_return_val_if_fail(GTK_IS_DIAL(dial), 0.0f);
  if (!dial->adjustment) return 0.0f;  // destroyed
  GtkAdjustment *adj = dial->adjustment;
  vorla::Held keep(adj);
  if (percent < 1.0f) {
    dial->percent = percent;
    adj->value = percent * adj->upper;
    update(dial);
  }
  return gfloat(adj->value);
}

gfloat gtk_dial_get_percentage(GtkDial *dial) {
  vorla_return_val_if_fail(dial != NULL, 0.0f);
  vorla_return_val_if_fail(GTK_IS_DIAL(dial), 0.0f);
  return dial->percent;
}

gfloat gtk_dial_set_value(GtkDial *dial, gfloat value) {
  vorla_return_val_if_fail(dial != NULL, 0.0f);
  vorla_return_val_if_fail(GTK_IS_DIAL(dial), 0.0f);
  if (!dial->adjustment) return 0.0f;  // destroyed
  vorla::Held hold(dial);
  if (value < dial->adjustment->upper) {
    dial->adjustment->value = value;
    dial->percent = percent_of(dial->adjustment, value);
    update(dial);
  }
  return dial->percent;
}

gfloat gtk_dial_get_value(GtkDial *dial) {
  vorla_return_val_if_fail(dial != NULL, 0.0f);
  vorla_return_val_if_fail(GTK_IS_DIAL(dial), 0.0f);
  return dial->adjustment ? gfloat(dial->adjustment->value) : 0.0f;
}
