// Points the leak checker at the project's suppressions from inside the test
// program. The test list hands LSAN_OPTIONS to CTest in a form that CTest
// splits apart, so without this the one-time allocations of fontconfig and
// GTK in tests that draw text would count as leaks. Include it in one file
// of a test program.
#ifndef VORLA_TEST_SANITIZER_OPTIONS_H
#define VORLA_TEST_SANITIZER_OPTIONS_H

extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_options() {
  return "suppressions=" VORLA_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}

#endif
