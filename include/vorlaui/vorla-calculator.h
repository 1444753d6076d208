/* VorlaCalculator: a pocket calculator. A liquid-crystal style display
 * drawn from the glyph image "calculator-font.png", a grid of 39 buttons
 * and an "INV" toggle for the inverse functions.
 *
 * It evaluates strictly from left to right (no operator precedence), with
 * parentheses, one memory register and the angle modes degrees, radians and
 * grads, and emits "result_changed" with every new result. Its keyboard
 * shortcuts are in the accelerator group accel, which the application
 * attaches to the window the calculator lives in. */
#ifndef VORLA_CALCULATOR_H
#define VORLA_CALCULATOR_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_CALCULATOR (vorla_calculator_get_type())
#define VORLA_CALCULATOR(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_CALCULATOR, VorlaCalculator))
#define VORLA_CALCULATOR_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CALCULATOR, VorlaCalculatorClass))
#define VORLA_IS_CALCULATOR(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CALCULATOR))
#define VORLA_IS_CALCULATOR_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_CALCULATOR))

/* Registered as GTK_TYPE_VORLA_CALCULATOR_MODE (vorlatypes.h). */
typedef enum {
  VORLA_CALCULATOR_DEG,
  VORLA_CALCULATOR_RAD,
  VORLA_CALCULATOR_GRAD
} VorlaCalculatorMode;

typedef struct _VorlaCalculator VorlaCalculator;
typedef struct _VorlaCalculatorClass VorlaCalculatorClass;

struct _VorlaCalculator {
  GtkVBox vbox;
  gdouble result;             /* the number being typed or the last result */
  gchar result_string[13];    /* the display text; [0] is the sign position */
  gdouble memory;             /* the memory register */
  GtkWidget *display;         /* a GtkPixmap of 260 x 30, made on realize */
  VorlaCalculatorMode mode;   /* angle mode of the trigonometric keys */
  unsigned int add_digit : 1; /* a number is being typed */
  unsigned int error : 1;     /* the display shows an error */
  unsigned int invert : 1;    /* the "INV" toggle is down */
  GtkWidget *invert_button;   /* the "INV" toggle */
  GList *stack;               /* pending operands and operators, top first */
  GtkAccelGroup *accel;       /* the buttons' keyboard shortcuts */
};

struct _VorlaCalculatorClass {
  GtkVBoxClass parent_class;
  void (*result_changed)(VorlaCalculator *gc, gdouble result);
};

VORLA_EXPORT GtkType vorla_calculator_get_type(void);
VORLA_EXPORT GtkWidget *vorla_calculator_new(void);
/* reset TRUE: all clear ("AC"); FALSE: clear the entry ("CE/C"). */
VORLA_EXPORT void vorla_calculator_clear(VorlaCalculator *gc, const gboolean reset);
/* Makes result the current number and shows it. */
VORLA_EXPORT void vorla_calculator_set(VorlaCalculator *gc, gdouble result);

VORLA_END_DECLS

#endif
