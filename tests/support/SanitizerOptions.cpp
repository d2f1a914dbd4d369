// Sanitizer settings compiled into every test program, so they hold however
// the program is started (CTest, by hand, under a debugger).
extern "C" {

// intercept_tls_get_addr=0: the leak checker of this clang (14) keeps the GL
// driver threads' dynamic TLS blocks from __tls_get_addr and, on this glibc,
// can read a stale entry at exit and crash in its tracer ("Tracer caught
// signal 11"), or not, as the program's layout happens to fall. Without the
// interception those blocks are no longer roots of their own, which can only
// add reports, never hide a leak.
const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0";
}

const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

}  // extern "C"
