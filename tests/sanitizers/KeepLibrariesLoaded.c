/* Preloaded into the sanitizer test run: libraries are never unloaded, so that LeakSanitizer can
 * name the frames of what Mesa's driver keeps until exit (an unloaded library's frames show as
 * "<unknown module>", which no suppression matches). */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
