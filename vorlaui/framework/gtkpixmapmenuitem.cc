// GtkPixmapMenuItem: a menu item with an image in its 18-pixel toggle
// column. The image is a child of its own beside the bin child.

#include "gtkpixmapmenuitem.h"

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-type-register.h"

namespace {

constexpr gint kToggleSize = 18;

GtkMenuItemClass *parent_class = nullptr;

void gtk_pixmap_menu_item_map(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(GTK_IS_PIXMAP_MENU_ITEM (widget));
  GTK_WIDGET_CLASS(parent_class)->map(widget);
  GtkWidget *pixmap = GTK_PIXMAP_MENU_ITEM(widget)->pixmap;
  if (pixmap && gtk_widget_get_visible(pixmap) && !gtk_widget_get_mapped(pixmap))
    gtk_widget_map(pixmap);
}

// GTK 2 has no draw slot, and the container's expose already reaches the
// image through forall, so drawing it again here would only queue another
// expose.
gint gtk_pixmap_menu_item_expose(GtkWidget *widget, GdkEventExpose *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(GTK_IS_PIXMAP_MENU_ITEM (widget), FALSE);
  vorla_return_val_if_fail(event != NULL, FALSE);
  if (GTK_WIDGET_CLASS(parent_class)->expose_event)
    GTK_WIDGET_CLASS(parent_class)->expose_event(widget, event);
  return FALSE;
}

void gtk_pixmap_menu_item_size_request(GtkWidget *widget, GtkRequisition *requisition) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(GTK_IS_MENU_ITEM (widget));
  vorla_return_if_fail(requisition != NULL);
  GTK_WIDGET_CLASS(parent_class)->size_request(widget, requisition);
  GtkWidget *pixmap = GTK_PIXMAP_MENU_ITEM(widget)->pixmap;
  if (pixmap) {
    // Asked so the image has a requisition; the item's size is the menu
    // item's, whose toggle column is wide enough.
    GtkRequisition child;
    gtk_widget_size_request(pixmap, &child);
  }
}

void gtk_pixmap_menu_item_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(GTK_IS_PIXMAP_MENU_ITEM (widget));
  vorla_return_if_fail(allocation != NULL);
  GtkWidget *pixmap = GTK_PIXMAP_MENU_ITEM(widget)->pixmap;
  if (pixmap) {
    gint border = GTK_CONTAINER(widget)->border_width;
    gint x = border + widget->style->xthickness + 3;
    gint y = border + 4;
    // A menu item draws on its menu's window in GTK 2, so the image is
    // placed relative to the item's own position.
    GtkAllocation child;
    child.x = allocation->x + x;
    child.y = allocation->y + y;
    child.width = MAX(1, kToggleSize - x);
    child.height = MAX(1, allocation->height - 2 * y);
    // GTK 2 puts the toggle column at the item's right end in right-to-left
    // text: the image goes there, as far in from that end.
    if (gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL)
      child.x = allocation->x + allocation->width - x - child.width;
    gtk_widget_size_allocate(pixmap, &child);
  }
  GTK_WIDGET_CLASS(parent_class)->size_allocate(widget, allocation);
}

void gtk_pixmap_menu_item_toggle_size_request(GtkMenuItem *, gint *requisition) {
  *requisition = kToggleSize;
}

void gtk_pixmap_menu_item_forall(GtkContainer *container, gboolean include_internals,
                                 GtkCallback callback, gpointer callback_data) {
  vorla_return_if_fail(container != NULL);
  vorla_return_if_fail(GTK_IS_PIXMAP_MENU_ITEM (container));
  vorla_return_if_fail(callback != NULL);
  GtkWidget *pixmap = GTK_PIXMAP_MENU_ITEM(container)->pixmap;
  if (pixmap) callback(pixmap, callback_data);
  GTK_CONTAINER_CLASS(parent_class)->forall(container, include_internals, callback, callback_data);
}

void gtk_pixmap_menu_item_remove(GtkContainer *container, GtkWidget *child) {
  vorla_return_if_fail(container != NULL);
  vorla_return_if_fail(GTK_IS_PIXMAP_MENU_ITEM (container));
  vorla_return_if_fail(child != NULL);
  vorla_return_if_fail(GTK_IS_WIDGET (child));
  GtkBin *bin = GTK_BIN(container);
  vorla_return_if_fail((bin->child == child || (GTK_PIXMAP_MENU_ITEM(container)->pixmap == child)));
  gboolean was_visible = gtk_widget_get_visible(child);
  gtk_widget_unparent(child);
  if (bin->child == child)
    bin->child = nullptr;
  else
    GTK_PIXMAP_MENU_ITEM(container)->pixmap = nullptr;
  if (was_visible) gtk_widget_queue_resize(GTK_WIDGET(container));
}

// Marks the item as gone for a builder that still holds it; the image
// goes with the container's destroy.
void gtk_pixmap_menu_item_destroy(GtkObject *object) {
  vorla::first_destroy(object);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void gtk_pixmap_menu_item_class_init(GtkPixmapMenuItemClass *klass) {
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  GtkContainerClass *container_class = GTK_CONTAINER_CLASS(klass);
  GtkMenuItemClass *menu_item_class = GTK_MENU_ITEM_CLASS(klass);
  parent_class = GTK_MENU_ITEM_CLASS(gtk_type_class(gtk_menu_item_get_type()));
  GTK_OBJECT_CLASS(klass)->destroy = gtk_pixmap_menu_item_destroy;
  widget_class->map = gtk_pixmap_menu_item_map;
  widget_class->size_request = gtk_pixmap_menu_item_size_request;
  widget_class->size_allocate = gtk_pixmap_menu_item_size_allocate;
  widget_class->expose_event = gtk_pixmap_menu_item_expose;
  container_class->remove = gtk_pixmap_menu_item_remove;
  container_class->forall = gtk_pixmap_menu_item_forall;
  // GTK 2 asks each item for its toggle column instead of reading a size
  // from the class.
  menu_item_class->toggle_size_request = gtk_pixmap_menu_item_toggle_size_request;
}

void gtk_pixmap_menu_item_init(GtkPixmapMenuItem *menu_item) { menu_item->pixmap = nullptr; }

}  // namespace

VORLA_DEFINE_TYPE(gtk_pixmap_menu_item_get_type, GtkPixmapMenuItem, GtkPixmapMenuItemClass,
                  GTK_TYPE_MENU_ITEM, gtk_pixmap_menu_item_class_init, gtk_pixmap_menu_item_init)

GtkWidget *gtk_pixmap_menu_item_new(void) {
  return GTK_WIDGET(gtk_type_new(gtk_pixmap_menu_item_get_type()));
}

void gtk_pixmap_menu_item_set_pixmap(GtkPixmapMenuItem *menu_item, GtkWidget *pixmap) {
  vorla_return_if_fail(menu_item != NULL);
  vorla_return_if_fail(pixmap != NULL);
  vorla_return_if_fail(GTK_IS_PIXMAP_MENU_ITEM (menu_item));
  vorla_return_if_fail(GTK_IS_WIDGET (pixmap));
  vorla_return_if_fail(menu_item->pixmap == NULL);
  // An image that another container holds stays there: listed here too,
  // it would be destroyed with this item.
  vorla_return_if_fail(pixmap->parent == NULL);
  if (vorla::destroyed(GTK_OBJECT(menu_item))) {
    // Taken as a container takes it, and let go with the item that went.
    vorla::drop_unowned(pixmap);
    return;
  }
  GtkWidget *item = GTK_WIDGET(menu_item);
  gtk_widget_set_parent(pixmap, item);
  menu_item->pixmap = pixmap;
  if (gtk_widget_get_visible(item)) {
    if (gtk_widget_get_realized(item) && !gtk_widget_get_realized(pixmap))
      gtk_widget_realize(pixmap);
    if (gtk_widget_get_mapped(item) && gtk_widget_get_visible(pixmap) &&
        !gtk_widget_get_mapped(pixmap))
      gtk_widget_map(pixmap);
  }
  if (gtk_widget_get_visible(pixmap) && gtk_widget_get_visible(item))
    gtk_widget_queue_resize(pixmap);
}
