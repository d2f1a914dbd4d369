// Mesa's software driver keeps what it allocates for GL's feedback mode until
// the process ends, and the leak checker would report it. This points the
// checker at the driver suppressions (by library name) from inside the test
// program, whatever its environment says.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" BRAKKAFELL_GL_LEAK_SUPPRESSIONS ":print_suppressions=0";
}
