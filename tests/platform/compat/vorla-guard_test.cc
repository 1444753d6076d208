// The edge of the C interface: an allocation of the C++ code inside that
// fails (std::bad_alloc) is caught in the public function of each library,
// logged under its name, and the function returns its neutral value; no
// exception reaches the C caller.

#include "vorla-guard.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <new>
#include <string>

#include "pagrix-lzw.h"
#include "pagrix-stringutil.h"
#include "test-support.h"
#include "vorla-config.h"
#include "vorla-dock-layout.h"
#include "vorla-uri-list.h"
#include "vorlorb.h"
#include "yvt-update.h"

// The program's own allocation functions: while armed, the next allocation
// through operator new fails as it would with no memory left. The log
// messages that follow allocate again and succeed.
namespace {
bool fail_next_allocation = false;
}

void *operator new(std::size_t size) {
  if (fail_next_allocation) {
    fail_next_allocation = false;
    throw std::bad_alloc();
  }
  if (void *p = malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return ::operator new(size); }
// Not inlined: GCC, seeing free where the object came from new, would take
// the pair for a mismatch. Visible: clang's <new> declares no sized delete,
// and the libraries that call it must reach this one, not the runtime's.
#define VORLA_TEST_DELETE __attribute__((noinline, visibility("default")))
VORLA_TEST_DELETE void operator delete(void *p) noexcept { free(p); }
VORLA_TEST_DELETE void operator delete[](void *p) noexcept { free(p); }
VORLA_TEST_DELETE void operator delete(void *p, std::size_t) noexcept { free(p); }
VORLA_TEST_DELETE void operator delete[](void *p, std::size_t) noexcept { free(p); }

namespace {

using vorla_test::LogCapture;

TEST(Guard, CaughtLogsTheExceptionAndGivesTheNeutralValue) {
  LogCapture log;
  int result = 7;
  try {
    throw std::bad_alloc();
  } catch (...) {
    result = vorla::caught("some_function", -1);
  }
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(log.contains("some_function failed: std::bad_alloc"));
  EXPECT_EQ(vorla::guarded("other_function", 0, []() -> int { throw 42; }), 0);
  EXPECT_TRUE(log.contains("other_function failed"));
}

// The allocation that fails comes inside the call, after what the row
// made ready.
void fail_from_now() { fail_next_allocation = true; }

// One public function of each library that works with C++ containers; each
// row makes ready what it needs, arms the failure, calls the function and
// reports whether it gave its neutral value.
struct Row {
  const char *function;
  bool (*call)();
};

const Row kRows[] = {
    {"vorla_config_get_string_with_default",
     [] {
       fail_from_now();
       gchar *value =
           vorla_config_get_string_with_default("/GuardTest/Section/key=default", nullptr);
       g_free(value);
       return value == nullptr;
     }},
    {"vorla_uri_list_extract_filenames",
     [] {
       fail_from_now();
       GList *names = vorla_uri_list_extract_filenames("file:///tmp/guarded\r\n");
       vorla_uri_list_free_strings(names);
       return names == nullptr;
     }},
    {"vorla_dock_layout_parse_string",
     [] {
       VorlaDockLayout *layout = vorla_dock_layout_new();
       fail_from_now();
       gboolean parsed = vorla_dock_layout_parse_string(layout, "Toolbar\\0,1,0,0");
       g_object_unref(layout);
       return parsed == FALSE;
     }},
    // Long enough a numeral not to fit in the string's own buffer.
    {"ToRomanLower",
     [] {
       fail_from_now();
       return ToRomanLower(9888) == nullptr;
     }},
    // A command long enough not to fit in the string's own buffer.
    {"LZWStreamCreate",
     [] {
       fail_from_now();
       LZWStream *lzw = LZWStreamCreate(nullptr, "uncompress -c -f -q");
       if (lzw) LZWStreamDestroy(lzw);
       return lzw == nullptr;
     }},
    {"vorlorb_server_name",
     [] {
       CosNaming::Name name;
       fail_from_now();
       vorlorb_server_name("guarded", &name);
       return name.length() == 0;
     }},
    {"vt_get_selection",
     [] {
       VtxState *vx = vtx_new(20, 4, nullptr);
       vt_parse_vt(&vx->vt, "hello world", 11);
       vx->selstartx = 0, vx->selstarty = 0, vx->selendx = 11, vx->selendy = 0;
       vx->selection_type = VT_SELTYPE_CHAR;
       vt_fix_selection(vx);
       int length = -1;
       fail_from_now();
       char *text = vt_get_selection(vx, &length);
       vtx_destroy(vx);
       return text == nullptr;
     }},
};

TEST(Guard, NoExceptionLeavesAPublicFunction) {
  vorla_test::ScratchHome home;
  for (const Row &row : kRows) {
    LogCapture log;
    bool neutral = false;
    EXPECT_NO_THROW(neutral = row.call()) << row.function;
    EXPECT_FALSE(fail_next_allocation) << row.function << " allocated nothing";
    fail_next_allocation = false;
    EXPECT_TRUE(neutral) << row.function;
    EXPECT_TRUE(log.contains(std::string(row.function) + " failed: std::bad_alloc"))
        << row.function;
  }
}

}  // namespace
