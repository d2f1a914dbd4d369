// Sanitizer settings compiled into every test program, so they hold however
// the program is started (CTest, by hand, under a debugger).
extern "C" {

const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:strict_string_checks=1";
}

const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

}  // extern "C"
