// The MDI child classes: views and their back links, the base class's
// label, renaming outside an interface, and the generic child's functions,
// marshallers and notifiers.

#include "vorla-mdi-child.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mdi-test-docs.h"
#include "vorla-mdi-generic-child.h"
#include "widget-test.h"
#include "x-test.h"

namespace {

using mdi_test::new_doc;

// A child class of the base alone: no operation but the label.
GtkType bare_child_type() {
  // The lambda initialises a function-local static, so the type is registered on the first call
  // and later calls return the same id. Registering the name a second time would fail.
  static GtkType type = [] {
    // With no class or instance initialiser, the class structure keeps the slots it copies from
    // its parent. That lets a test see what the base class itself provides.
    GtkTypeInfo info = {const_cast<gchar *>("TestBareChild"),
                        sizeof(VorlaMDIChild),
                        sizeof(VorlaMDIChildClass),
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr};
    return gtk_type_unique(VORLA_TYPE_MDI_CHILD, &info);
  }();
  return type;
}

// Reads the class of the instance, not of the static type, so a generic child yields its
// overriding slots. The tests use it to call operations directly, with no interface around the
// child.
VorlaMDIChildClass *class_of(VorlaMDIChild *child) {
  return VORLA_MDI_CHILD_CLASS(GTK_OBJECT_GET_CLASS(child));
}

// Keeps one reference on each child passed through own() until TearDown, so a test may destroy a
// child itself and still inspect it afterwards.
class MdiChildTest : public vorla_test::WidgetTest {
 protected:
  void TearDown() override {
    for (GtkObject *o : owned_) {
      // Destroying comes before dropping the reference, because the unref may free the object. A
      // child the test has already destroyed gets a second destroy here, which it must tolerate.
      gtk_object_destroy(o);
      g_object_unref(o);
    }
    WidgetTest::TearDown();
  }
  VorlaMDIChild *own(VorlaMDIChild *child) {
    // A new child starts with a floating reference. Sinking it makes that reference the fixture's,
    // which the unref in TearDown balances.
    g_object_ref_sink(child);
    owned_.push_back(GTK_OBJECT(child));
    return child;
  }
  VorlaMDIGenericChild *generic(const char *name) {
    return VORLA_MDI_GENERIC_CHILD(own(VORLA_MDI_CHILD(vorla_mdi_generic_child_new(name))));
  }
  std::vector<GtkObject *> owned_;
};

TEST_F(MdiChildTest, ViewsLinkBackToTheirChildAndGoWithIt) {
  VorlaMDIChild *child = own(new_doc("Doc"));
  GtkWidget *one = vorla_mdi_child_add_view(child);
  GtkWidget *two = vorla_mdi_child_add_view(child);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(g_list_length(child->views), 2u);
  EXPECT_EQ(child->views->data, one);
  // The link back is object data on the view under the key "VorlaMDIChild"; the forward link is
  // the child's views list.
  EXPECT_EQ(gtk_object_get_data(GTK_OBJECT(two), "VorlaMDIChild"), child);
  // GObject writes null into the variable when the view is disposed of, so the later null checks
  // prove the view went, without touching freed memory.
  g_object_add_weak_pointer(G_OBJECT(one), reinterpret_cast<gpointer *>(&one));
  g_object_add_weak_pointer(G_OBJECT(two), reinterpret_cast<gpointer *>(&two));
  // The pointer is passed by value, but the variable itself is cleared during the call, since the
  // child held the last reference.
  vorla_mdi_child_remove_view(child, one);
  EXPECT_EQ(one, nullptr);
  EXPECT_EQ(g_list_length(child->views), 1u);
  // Destroying the child drops its remaining views (twice is harmless).
  gtk_object_destroy(GTK_OBJECT(child));
  gtk_object_destroy(GTK_OBJECT(child));
  EXPECT_EQ(two, nullptr);
  EXPECT_EQ(child->views, nullptr);
}

// The child drops its reference on a view once: removing a view it no
// longer lists leaves the references of others alone.
TEST_F(MdiChildTest, RemovingAViewTwiceDropsOneReference) {
  VorlaMDIChild *child = own(new_doc("Doc"));
  GtkWidget *v = vorla_mdi_child_add_view(child);
  ASSERT_NE(v, nullptr);
  g_object_ref(v);  // the test's own
  g_object_add_weak_pointer(G_OBJECT(v), reinterpret_cast<gpointer *>(&v));
  vorla_mdi_child_remove_view(child, v);
  // After the first removal only the test's reference is left. If this call dropped another one,
  // the view would go and the weak pointer would already be null at the next check.
  vorla_mdi_child_remove_view(child, v);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(child->views, nullptr);
  // This was the last reference, so the view goes now. Had the first removal kept the child's
  // reference, v would stay set.
  g_object_unref(v);
  EXPECT_EQ(v, nullptr);
}

TEST_F(MdiChildTest, BaseClassMakesNoViewsButLabels) {
  VorlaMDIChild *child = own(VORLA_MDI_CHILD(gtk_type_new(bare_child_type())));
  // The class supplies no way to create a view, so the call returns null and must not put an empty
  // entry in the list.
  EXPECT_EQ(vorla_mdi_child_add_view(child), nullptr);
  EXPECT_EQ(child->views, nullptr);
  // These slots are null in the base class, so code holding an arbitrary child has to test them
  // before calling.
  EXPECT_EQ(class_of(child)->create_menus, nullptr);
  EXPECT_EQ(class_of(child)->get_config_string, nullptr);

  vorla_mdi_child_set_name(child, "Report");
  EXPECT_STREQ(child->name, "Report");
  // A null old label asks for a new one, which takes its text from the child's name.
  GtkWidget *label = class_of(child)->set_label(child, nullptr, nullptr);
  ASSERT_TRUE(GTK_IS_LABEL(label));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Report");
  gfloat x, y;
  gtk_misc_get_alignment(GTK_MISC(label), &x, &y);
  // Left-aligned and vertically centred. GTK's own default is 0.5 for both, so the zero shows that
  // set_label sets the alignment itself.
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.5f);
  vorla_mdi_child_set_name(child, "Summary");
  // Given an existing label, the operation updates its text and returns the same widget instead of
  // making another.
  EXPECT_EQ(class_of(child)->set_label(child, label, nullptr), label);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Summary");
  vorla_test::destroy(label);
}

TEST_F(MdiChildTest, GenericChildCallsItsFunctionsWithTheirData) {
  VorlaMDIGenericChild *child = generic("Doc");
  int data = 0;
  vorla_mdi_generic_child_set_view_creator(
      child,
      [](VorlaMDIChild *c, gpointer d) -> GtkWidget * {
        // Counts the calls through the data pointer; one add_view must leave the count at 1.
        ++*static_cast<int *>(d);
        return gtk_label_new(c->name);
      },
      &data);
  vorla_mdi_generic_child_set_config_func(
      child,
      [](VorlaMDIChild *c, gpointer) -> gchar * { return g_strconcat("cfg:", c->name, nullptr); },
      nullptr);
  vorla_mdi_generic_child_set_label_func(
      child,
      [](VorlaMDIChild *, GtkWidget *old, gpointer) -> GtkWidget * {
        return old ? old : gtk_label_new("custom");
      },
      nullptr);
  VorlaMDIChild *base = VORLA_MDI_CHILD(child);
  GtkWidget *view = vorla_mdi_child_add_view(base);
  ASSERT_TRUE(GTK_IS_LABEL(view));
  EXPECT_EQ(data, 1);
  gchar *config = class_of(base)->get_config_string(base, nullptr);
  EXPECT_STREQ(config, "cfg:Doc");
  // The description is a newly allocated string that belongs to the caller.
  g_free(config);
  GtkWidget *label = class_of(base)->set_label(base, nullptr, nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "custom");
  vorla_test::destroy(label);
  // No menu creator was set. Unlike in the base class, the slot itself is filled, and it answers
  // null when there is no function to call.
  EXPECT_EQ(class_of(base)->create_menus(base, view, nullptr), nullptr);
}

TEST_F(MdiChildTest, GenericChildWithoutLabelFunctionLabelsLikeTheBase) {
  VorlaMDIChild *child = VORLA_MDI_CHILD(generic("Plain"));
  GtkWidget *label = class_of(child)->set_label(child, nullptr, nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Plain");
  // A missing description function gives null, whereas a missing label function falls back to the
  // base class's label.
  EXPECT_EQ(class_of(child)->get_config_string(child, nullptr), nullptr);
  vorla_test::destroy(label);
}

// The marshaller of a language binding: what it was given, and the result
// it leaves in the return slot.
struct Marshalled {
  // Holds one inner list per call: the argument types followed by the return type, so a call with
  // n arguments records n + 1 entries. The objects list records only the n arguments.
  std::vector<std::vector<GType>> types;
  std::vector<std::vector<gpointer>> objects;
  // Starts as a non-null marker that is never dereferenced, so finding null later proves that
  // marshal ran and was passed a null object.
  GtkObject *object_seen = reinterpret_cast<GtkObject *>(1);
  static void marshal(GtkObject *object, gpointer data, guint n, GtkArg *args) {
    auto *m = static_cast<Marshalled *>(data);
    m->object_seen = object;
    std::vector<GType> types;
    std::vector<gpointer> objects;
    for (guint i = 0; i < n; ++i) {
      types.push_back(args[i].type);
      objects.push_back(GTK_VALUE_OBJECT(args[i]));
    }
    // The return slot sits just past the n counted arguments, and its type tells which kind of
    // result is wanted.
    types.push_back(args[n].type);
    m->types.push_back(types);
    m->objects.push_back(objects);
    // Only widget and string results are filled in. For a pointer result, as the menu creator has,
    // the slot is left alone, and the test expects null menus from it.
    if (args[n].type == GTK_TYPE_WIDGET)
      *GTK_RETLOC_OBJECT(args[n]) = GTK_OBJECT(gtk_label_new("from binding"));
    else if (args[n].type == GTK_TYPE_STRING)
      *GTK_RETLOC_STRING(args[n]) = g_strdup("binding config");
  }
};

TEST_F(MdiChildTest, MarshallerTakesThePlaceOfTheFunction) {
  VorlaMDIGenericChild *child = generic("Doc");
  Marshalled m;
  vorla_mdi_generic_child_set_view_creator_full(
      child,
      [](VorlaMDIChild *, gpointer) -> GtkWidget * {
        // Both a function and a marshaller are set here, and only the marshaller may run. The
        // other three setters pass a null function, which shows that a marshaller is enough alone.
        ADD_FAILURE() << "the function was called beside its marshaller";
        return nullptr;
      },
      Marshalled::marshal, &m, nullptr);
  vorla_mdi_generic_child_set_config_func_full(child, nullptr, Marshalled::marshal, &m, nullptr);
  vorla_mdi_generic_child_set_menu_creator_full(child, nullptr, Marshalled::marshal, &m, nullptr);
  vorla_mdi_generic_child_set_label_func_full(child, nullptr, Marshalled::marshal, &m, nullptr);
  VorlaMDIChild *base = VORLA_MDI_CHILD(child);

  GtkWidget *view = vorla_mdi_child_add_view(base);
  ASSERT_TRUE(GTK_IS_LABEL(view));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(view)), "from binding");
  EXPECT_EQ(m.object_seen, nullptr);
  gchar *config = class_of(base)->get_config_string(base, nullptr);
  EXPECT_STREQ(config, "binding config");
  g_free(config);
  EXPECT_EQ(class_of(base)->create_menus(base, view, nullptr), nullptr);
  // The view stands in for the old label, so the recorded arguments can show that the second one
  // is passed on.
  GtkWidget *label = class_of(base)->set_label(base, view, nullptr);
  vorla_test::destroy(label);

  // One record per operation in the order called above: view, description, menus, label. The
  // indexes below depend on that order.
  ASSERT_EQ(m.types.size(), 4u);
  EXPECT_EQ(m.types[0], std::vector<GType>({VORLA_TYPE_MDI_CHILD, GTK_TYPE_WIDGET}));
  EXPECT_EQ(m.types[1], std::vector<GType>({VORLA_TYPE_MDI_CHILD, GTK_TYPE_STRING}));
  EXPECT_EQ(m.types[2],
            std::vector<GType>({VORLA_TYPE_MDI_CHILD, GTK_TYPE_WIDGET, GTK_TYPE_POINTER}));
  EXPECT_EQ(m.types[3],
            std::vector<GType>({VORLA_TYPE_MDI_CHILD, GTK_TYPE_WIDGET, GTK_TYPE_WIDGET}));
  EXPECT_EQ(m.objects[2], std::vector<gpointer>({base, view}));
  EXPECT_EQ(m.objects[3], std::vector<gpointer>({base, view}));
}

// Each notifier hears once of its data: when its function is replaced, or
// when the child goes.
TEST_F(MdiChildTest, NotifiersHearOnceOfTheirData) {
  std::vector<std::string> heard;
  // The lambda captures nothing, because it must convert to a plain C function pointer. Each data
  // pair therefore carries both the list to write to and the name to add.
  auto note = [](gpointer d) {
    auto *p = static_cast<std::pair<std::vector<std::string> *, const char *> *>(d);
    p->first->push_back(p->second);
  };
  std::pair<std::vector<std::string> *, const char *> view1{&heard, "view-1"},
      view2{&heard, "view-2"}, menus{&heard, "menus"}, config{&heard, "config"},
      label{&heard, "label"};
  // Not handed to own(), so that the test can drop the last reference itself and check that
  // finalising the child notifies nobody again.
  auto *child = VORLA_MDI_GENERIC_CHILD(vorla_mdi_generic_child_new("Doc"));
  g_object_ref_sink(child);
  vorla_mdi_generic_child_set_view_creator_full(child, mdi_test::doc_view, nullptr, &view1, note);
  vorla_mdi_generic_child_set_label_func_full(child, nullptr, nullptr, &label, note);
  vorla_mdi_generic_child_set_config_func_full(child, nullptr, nullptr, &config, note);
  vorla_mdi_generic_child_set_menu_creator_full(child, nullptr, nullptr, &menus, note);
  // Replacing the creator releases the old data at once, so "view-1" is heard before the child is
  // destroyed.
  vorla_mdi_generic_child_set_view_creator_full(child, mdi_test::doc_view, nullptr, &view2, note);
  EXPECT_EQ(heard, std::vector<std::string>({"view-1"}));
  // The short setter has no notifier of its own, but tells the old one.
  vorla_mdi_generic_child_set_label_func(child, nullptr, nullptr);
  EXPECT_EQ(heard, std::vector<std::string>({"view-1", "label"}));
  gtk_object_destroy(GTK_OBJECT(child));
  gtk_object_destroy(GTK_OBJECT(child));
  g_object_unref(child);
  // The first destroy notifies the three sets of data still held, in the order view, menus,
  // description, which is not the order they were set in. The second destroy and the unref add
  // nothing.
  EXPECT_EQ(heard, std::vector<std::string>({"view-1", "label", "view-2", "menus", "config"}));
}

// A program may hold a generic child past its destroy, which handed each
// operation's data to its notifier: here each text is freed there. No
// function may then be called with its released data: the child makes no
// view, menus or description, and labels itself as the base class does.
TEST_F(MdiChildTest, GenericChildHeldPastItsDestroyCallsNoFunction) {
  VorlaMDIGenericChild *child = generic("Doc");
  // The child takes over the duplicated text and releases it through g_free. A call to the
  // function after that would read freed memory.
  vorla_mdi_generic_child_set_view_creator_full(
      child,
      [](VorlaMDIChild *, gpointer d) -> GtkWidget * {
        return gtk_label_new(static_cast<gchar *>(d));
      },
      nullptr, g_strdup("view"), g_free);
  vorla_mdi_generic_child_set_menu_creator_full(
      child,
      [](VorlaMDIChild *, GtkWidget *, gpointer d) -> GList * {
        return g_list_append(nullptr, gtk_menu_item_new_with_label(static_cast<gchar *>(d)));
      },
      nullptr, g_strdup("menu"), g_free);
  vorla_mdi_generic_child_set_config_func_full(
      child,
      [](VorlaMDIChild *, gpointer d) -> gchar * { return g_strdup(static_cast<gchar *>(d)); },
      nullptr, g_strdup("config"), g_free);
  vorla_mdi_generic_child_set_label_func_full(
      child,
      [](VorlaMDIChild *, GtkWidget *, gpointer d) -> GtkWidget * {
        return gtk_label_new(static_cast<gchar *>(d));
      },
      nullptr, g_strdup("label"), g_free);
  gtk_object_destroy(GTK_OBJECT(child));
  VorlaMDIChild *base = VORLA_MDI_CHILD(child);
  // A destroyed child quietly returns null here, while a live one that never had a creator ends
  // the process, as the death test below expects.
  EXPECT_EQ(vorla_mdi_child_add_view(base), nullptr);
  EXPECT_EQ(base->views, nullptr);
  // The child can no longer make a view, so an unrelated widget serves as the argument.
  GtkWidget *view = gtk_label_new("elsewhere");
  g_object_ref_sink(view);
  EXPECT_EQ(class_of(base)->create_menus(base, view, nullptr), nullptr);
  EXPECT_EQ(class_of(base)->get_config_string(base, nullptr), nullptr);
  GtkWidget *label = class_of(base)->set_label(base, nullptr, nullptr);
  // The name outlives the destroy, so the base class's labelling still has its text.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Doc");
  vorla_test::destroy(label);
  vorla_test::destroy(view);
}

TEST(MdiChildDeath, GenericChildWithoutViewCreatorEndsTheProcess) {
  // The statement runs in a child process, and its error output must match the message. There is
  // no fixture here, so the block initialises the types itself.
  EXPECT_DEATH(
      {
        vorla_type_init();
        VorlaMDIChild *child = VORLA_MDI_CHILD(vorla_mdi_generic_child_new("Doc"));
        vorla_mdi_child_add_view(child);
      },
      "VorlaMDIGenericChild: No method for creating views was provided!");
}

}  // namespace
