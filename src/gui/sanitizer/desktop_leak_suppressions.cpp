// The sanitized test builds of the windowed programs: memory that the
// desktop's own libraries keep until the process ends (D-Bus, which Qt opens
// for the tray icon, and fontconfig) is theirs and not a leak of ours, so
// LeakSanitizer does not report it. Every other leak is still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n";
}
