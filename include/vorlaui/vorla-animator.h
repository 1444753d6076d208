/* VorlaAnimator: a window-less widget that plays a sequence of frames over
 * its parent's background.
 *
 * Each frame is a picture with an optional shape mask, a position inside
 * the widget and a time in milliseconds to stay. Frames come from images
 * of the image layer, image files, horizontal strips of equal-width
 * frames, or image widgets. Playback follows a loop type (none, restart,
 * ping-pong), a direction and a speed factor that divides every frame's
 * time. */
#ifndef VORLA_ANIMATOR_H
#define VORLA_ANIMATOR_H

#include <gtk/gtk.h>
#include "gdk_imlib.h"
#include "vorla-export.h"
#include "vorla-pixmap.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_ANIMATOR (vorla_animator_get_type())
#define VORLA_ANIMATOR(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_ANIMATOR, VorlaAnimator))
#define VORLA_ANIMATOR_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_ANIMATOR, VorlaAnimatorClass))
#define VORLA_IS_ANIMATOR(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_ANIMATOR))
#define VORLA_IS_ANIMATOR_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_ANIMATOR))

/* Registered as GTK_TYPE_VORLA_ANIMATOR_STATUS. */
typedef enum {
  VORLA_ANIMATOR_STATUS_STOPPED = 0,
  VORLA_ANIMATOR_STATUS_RUNNING = 1
} VorlaAnimatorStatus;

/* Registered as GTK_TYPE_VORLA_ANIMATOR_LOOP_TYPE. */
typedef enum {
  VORLA_ANIMATOR_LOOP_NONE = 0,     /* stop at the last frame */
  VORLA_ANIMATOR_LOOP_RESTART = 1,  /* go on from the first frame */
  VORLA_ANIMATOR_LOOP_PING_PONG = 2 /* turn round at either end */
} VorlaAnimatorLoopType;

typedef struct _VorlaAnimator VorlaAnimator;
typedef struct _VorlaAnimatorClass VorlaAnimatorClass;
typedef struct _VorlaAnimatorPrivate VorlaAnimatorPrivate;

struct _VorlaAnimator {
  GtkWidget widget;

  guint num_frames;
  guint current_frame_number;
  VorlaAnimatorStatus status;
  VorlaAnimatorLoopType loop_type;
  gint playback_direction; /* positive forward, negative backward */
  gdouble playback_speed;  /* greater than 0 */

  VorlaAnimatorPrivate *priv;
};

struct _VorlaAnimatorClass {
  GtkWidgetClass parent_class;
};

VORLA_EXPORT GtkType vorla_animator_get_type(void);
/* An animator whose requested size is width x height. */
VORLA_EXPORT GtkWidget *vorla_animator_new_with_size(guint width, guint height);

VORLA_EXPORT void vorla_animator_set_loop_type(VorlaAnimator *animator,
                                               VorlaAnimatorLoopType loop_type);
VORLA_EXPORT VorlaAnimatorLoopType vorla_animator_get_loop_type(VorlaAnimator *animator);
VORLA_EXPORT void vorla_animator_set_playback_direction(VorlaAnimator *animator,
                                                        gint playback_direction);
VORLA_EXPORT gint vorla_animator_get_playback_direction(VorlaAnimator *animator);
VORLA_EXPORT void vorla_animator_set_playback_speed(VorlaAnimator *animator, gdouble speed);
VORLA_EXPORT gdouble vorla_animator_get_playback_speed(VorlaAnimator *animator);

/* One frame from an image, rendered at width x height (0: the image's own
 * width or height). The image stays the caller's. */
VORLA_EXPORT gboolean vorla_animator_append_frame_from_imlib_at_size(VorlaAnimator *animator,
                                                                     GdkImlibImage *image,
                                                                     gint x_offset, gint y_offset,
                                                                     guint32 interval, guint width,
                                                                     guint height);
VORLA_EXPORT gboolean vorla_animator_append_frame_from_imlib(VorlaAnimator *animator,
                                                             GdkImlibImage *image, gint x_offset,
                                                             gint y_offset, guint32 interval);
/* FALSE when the file cannot be loaded. */
VORLA_EXPORT gboolean vorla_animator_append_frame_from_file_at_size(VorlaAnimator *animator,
                                                                    const gchar *name,
                                                                    gint x_offset, gint y_offset,
                                                                    guint32 interval, guint width,
                                                                    guint height);
VORLA_EXPORT gboolean vorla_animator_append_frame_from_file(VorlaAnimator *animator,
                                                            const gchar *name, gint x_offset,
                                                            gint y_offset, guint32 interval);
/* A horizontal strip of frames x_unit pixels wide each, shown at width x
 * height (0: x_unit, the strip's height). The strip's width must be a
 * multiple of x_unit. */
VORLA_EXPORT gboolean vorla_animator_append_frames_from_imlib_at_size(VorlaAnimator *animator,
                                                                      GdkImlibImage *image,
                                                                      gint x_offset, gint y_offset,
                                                                      guint32 interval, gint x_unit,
                                                                      guint width, guint height);
VORLA_EXPORT gboolean vorla_animator_append_frames_from_imlib(VorlaAnimator *animator,
                                                              GdkImlibImage *image, gint x_offset,
                                                              gint y_offset, guint32 interval,
                                                              gint x_unit);
VORLA_EXPORT gboolean vorla_animator_append_frames_from_file_at_size(VorlaAnimator *animator,
                                                                     const gchar *name,
                                                                     gint x_offset, gint y_offset,
                                                                     guint32 interval, gint x_unit,
                                                                     guint width, guint height);
VORLA_EXPORT gboolean vorla_animator_append_frames_from_file(VorlaAnimator *animator,
                                                             const gchar *name, gint x_offset,
                                                             gint y_offset, guint32 interval,
                                                             gint x_unit);
/* One frame sharing the image widget's picture and mask; the widget must
 * hold a picture. */
VORLA_EXPORT gboolean vorla_animator_append_frame_from_vorla_pixmap(VorlaAnimator *animator,
                                                                    VorlaPixmap *pixmap,
                                                                    gint x_offset, gint y_offset,
                                                                    guint32 interval);

/* Starts playing when there is a frame. */
VORLA_EXPORT void vorla_animator_start(VorlaAnimator *animator);
VORLA_EXPORT void vorla_animator_stop(VorlaAnimator *animator);
/* Moves by num frames along the playback direction, as the loop type says;
 * TRUE when playback has stopped. */
VORLA_EXPORT gboolean vorla_animator_advance(VorlaAnimator *animator, gint num);
VORLA_EXPORT void vorla_animator_goto_frame(VorlaAnimator *animator, guint frame_number);
VORLA_EXPORT guint vorla_animator_get_current_frame_number(VorlaAnimator *animator);
VORLA_EXPORT VorlaAnimatorStatus vorla_animator_get_status(VorlaAnimator *animator);

VORLA_END_DECLS

#endif
