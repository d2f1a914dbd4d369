// Mesa's driver keeps allocations until the process ends. Programs that make
// a GL context suppress those leaks by library name only (tests/lsan-gl.supp),
// so that any leak of ours is still reported.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" BRAKKAFELL_GL_LEAK_SUPPRESSIONS ":print_suppressions=0";
}
